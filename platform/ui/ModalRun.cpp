/*
 * Routes modal runs through one process-wide handler: with none installed the dialog runs its own
 * event loop; otherwise it is shown, the handler drives it and its result is read back. Each
 * installer keeps the previous handler, so nested scopes must end in reverse order.
 */
#include "platform/ui/ModalRun.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "platform/ui/MessageBox.h"

namespace tovi {

namespace {

ModalHandler& Handler()
{
    static ModalHandler handler;
    return handler;
}

} // namespace

int RunModal(QDialog& dialog)
{
    // A copy, so a handler may install another one (or run a nested dialog) while it runs.
    const ModalHandler handler = Handler();
    if (!handler)
        return dialog.exec();
    // exec() clears the result itself; without this a reused dialog could report its last run.
    dialog.setResult(0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Delivers pending events before the handler looks at the dialog.
    QCoreApplication::processEvents();
    handler(dialog);
    if (dialog.isVisible())
        dialog.done(IDCANCEL);
    return dialog.result();
}

ModalHandler SetModalHandler(ModalHandler handler)
{
    ModalHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

ScopedModalHandler::ScopedModalHandler(ModalHandler handler)
    : m_previous(SetModalHandler(std::move(handler)))
{
}

ScopedModalHandler::~ScopedModalHandler()
{
    SetModalHandler(std::move(m_previous));
}

bool PressButton(QWidget& root, const QString& objectName)
{
    auto* button = root.findChild<QAbstractButton*>(objectName);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace tovi

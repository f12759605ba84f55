/*
 * Shows modal message boxes and returns the number of the answer, unless an installed handler
 * answers in their place. ShowMessageById looks up the text and passes it to ShowMessageBox, which
 * fills a ShownMessage and gives it to the handler or, with none set, to a real box. The handler
 * is one shared slot, which ScopedMessageHandler swaps and later restores.
 */
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/StringTable.h"

namespace tovi {

namespace {

MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

int ShowRealBox(const ShownMessage& message)
{
    QMessageBox box(message.owner);
    box.setWindowTitle(message.caption);
    box.setText(message.text);
    // Plain text, so a file name with "<" in it is not read as markup.
    box.setTextFormat(Qt::PlainText);
    if (message.type == MB_YESNO_QUESTION) {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes
            = box.addButton(QCoreApplication::translate("MessageBox", "Да"), QMessageBox::YesRole);
        box.addButton(QCoreApplication::translate("MessageBox", "Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        // Closing the box without pressing Yes counts as No.
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    box.setIcon(message.type == MB_ICONHAND      ? QMessageBox::Critical
            : message.type == MB_ICONEXCLAMATION ? QMessageBox::Warning
                                                 : QMessageBox::NoIcon);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return IDOK;
}

} // namespace

QString MessageCaption()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int ShowMessageBox(QWidget* owner, const QString& text, int type)
{
    const ShownMessage message{owner, text, type, MessageCaption()};
    // A copy, so the handler may replace itself while it answers.
    if (const MessageHandler handler = Handler())
        return handler(message);
    return ShowRealBox(message);
}

int ShowMessageById(QWidget* owner, int id, int type)
{
    return ShowMessageBox(owner, LoadString(id), type);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    // The moved-from function is in an unspecified state until the next line assigns it.
    MessageHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler)
    : m_previous(SetMessageHandler(std::move(handler)))
{
}

ScopedMessageHandler::~ScopedMessageHandler()
{
    // Nested scopes have to end in the reverse order of their start for the right handler to come
    // back.
    SetMessageHandler(std::move(m_previous));
}

} // namespace tovi

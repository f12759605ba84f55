#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QWidget;

namespace tovi {

/// A test's stand-in for the user: called with the dialog shown and initialised, it may fill
/// controls (found by object name) and press keys. When it returns, a dialog still open is
/// closed with IDCANCEL.
using ModalHandler = std::function<void(QDialog&)>;

/// Runs the dialog modally and returns the number it was closed with (IDOK, IDCANCEL...).
/// Every modal run of the program goes through here so that tests can script it.
int RunModal(QDialog& dialog);

/// Installs a handler for every following modal run (nested runs included); an empty handler
/// restores real runs. Returns the handler installed before.
ModalHandler SetModalHandler(ModalHandler handler);

/// Installs a handler for its lifetime and restores the previous one afterwards.
class ScopedModalHandler final {
public:
    explicit ScopedModalHandler(ModalHandler handler);
    ~ScopedModalHandler();
    ScopedModalHandler(const ScopedModalHandler&) = delete;
    ScopedModalHandler& operator=(const ScopedModalHandler&) = delete;

private:
    ModalHandler m_previous;
};

/// Clicks the enabled button named objectName inside root, as a tap would. False when root holds
/// no such button.
bool PressButton(QWidget& root, const QString& objectName);

/// The control of root whose object name is its template id, or null.
template <class T>
T* FindControl(QWidget& root, int id)
{
    return root.findChild<T*>(QString::number(id));
}

} // namespace tovi

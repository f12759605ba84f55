#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace tovi {

// Result numbers of modal runs and message boxes, as the program has always numbered them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message box types: OK without icon, OK with the stop icon, Yes/No with the question icon.
inline constexpr int MB_OK = 0;
inline constexpr int MB_ICONHAND = 16;
inline constexpr int MB_YESNO_QUESTION = 36;
// The platform's own refusals (a text longer than its field) carry the exclamation icon.
inline constexpr int MB_ICONEXCLAMATION = 48;

/// What a message box showed; handed to a test's handler instead of showing a real box.
struct ShownMessage {
    QWidget* owner = nullptr;
    QString text;
    int type = MB_OK;
    QString caption;
};

using MessageHandler = std::function<int(const ShownMessage&)>;

/// The caption of every message box: the executable's name without extension.
QString MessageCaption();

/// Shows a modal message box of the given type on the UI thread and returns IDOK, IDYES or IDNO.
int ShowMessageBox(QWidget* owner, const QString& text, int type);

/// ShowMessageBox with the numbered string id (res/StringTable.h) as its text.
int ShowMessageById(QWidget* owner, int id, int type);

/// Tests answer message boxes through a handler; an empty handler restores real boxes.
/// Returns the handler that was installed before.
MessageHandler SetMessageHandler(MessageHandler handler);

/// Installs a message handler for its lifetime and restores the previous one afterwards.
class ScopedMessageHandler final {
public:
    explicit ScopedMessageHandler(MessageHandler handler);
    ~ScopedMessageHandler();
    ScopedMessageHandler(const ScopedMessageHandler&) = delete;
    ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

private:
    MessageHandler m_previous;
};

} // namespace tovi

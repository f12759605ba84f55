#pragma once

// Scripted input for the dialog tests: typing and taps sent as the real events, the message
// boxes recorded, and the template file written as the program's users receive it.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "store/TemplateRecord.h"
#include "tests/support/UiEvents.h"

namespace tovi::test {

/// Types text into widget key by key, as a keyboard would (limits apply).
inline void TypeText(QWidget& widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&widget, &release);
    }
}

/// The control with the template id; fails the test when it is missing.
template <class T>
T& Control(QWidget& dialog, int id)
{
    T* control = FindControl<T>(dialog, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    if (!control)
        throw std::runtime_error("missing control");
    return *control;
}

/// Presses a soft key by its string number (str::Ok "Ок", str::Cancel "Отмена", str::Close "Закрыть").
inline void PressSoftKey(QWidget& dialog, int stringId)
{
    EXPECT_TRUE(PressButton(dialog, QString::number(stringId))) << "soft key " << stringId;
}

/// Records every message box and answers it with IDOK (IDYES for questions).
class MessageLog final {
public:
    MessageLog()
        : m_handler([this](const ShownMessage& m) {
            shown.push_back(m);
            return m.type == MB_YESNO_QUESTION ? IDYES : IDOK;
        })
    {
    }
    std::vector<ShownMessage> shown;

private:
    ScopedMessageHandler m_handler;
};

/// Writes folder/Tovi.PAT with the given (model, path) records.
inline void WriteTemplates(
    const std::filesystem::path& folder, const std::vector<std::pair<std::u16string, std::u16string>>& models)
{
    std::ofstream file(folder / "Tovi.PAT", std::ios::binary | std::ios::trunc);
    for (const auto& [model, path] : models) {
        const TemplateRecord record = TemplateRecord::Make(model, path);
        file.write(reinterpret_cast<const char*>(record.bytes.data()),
            static_cast<std::streamsize>(record.bytes.size()));
    }
}

} // namespace tovi::test

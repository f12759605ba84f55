#pragma once

#include <QWidget>

#include <vector>

namespace tovi {

inline constexpr int kMenuBarOkCancel = 160; // "Ок", "Отмена"
inline constexpr int kMenuBarClose = 161;    // "Закрыть"

/// One soft key: its text's string number (also the key's object name) and its command.
struct SoftKey {
    int stringId;
    int command;
};

/// The keys of menu bar 160 or 161, left to right; empty for any other number.
std::vector<SoftKey> SoftKeysOf(int menuBar);

/// The soft-key bar along the bottom of a dialog: text-only keys sized to their texts.
class CSoftKeyBar final : public QWidget {
    Q_OBJECT
public:
    CSoftKeyBar(int menuBar, QWidget* parent);

signals:
    void Command(int command);
};

} // namespace tovi

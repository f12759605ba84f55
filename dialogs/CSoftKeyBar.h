#pragma once

#include <vector>

#include <QWidget>

#include "res/Numbers.h"

class QPushButton;

namespace tovi {

/// One soft key: its text's string number (also the key's object name) and its command.
struct SoftKey {
    int stringId;
    int command;
};

/// The keys of menu bar 160 or 161, left to right; empty for any other number.
std::vector<SoftKey> SoftKeysOf(int menuBar);

/// The soft-key bar along the bottom of a dialog, as the desktop's dialog buttons: framed push
/// buttons at the right, "Ок" the default; Tab reaches them after the dialog's fields, and a
/// focused key answers Enter and Space. A tap does not take the focus from the field being edited.
class CSoftKeyBar final : public QWidget {
    Q_OBJECT
public:
    CSoftKeyBar(int menuBar, QWidget* parent);

    /// The keys, left to right.
    const std::vector<QPushButton*>& Keys() const { return m_keys; }

signals:
    void Command(int command);

private:
    std::vector<QPushButton*> m_keys;
};

} // namespace tovi

/*
 * Turns a menu bar number into a right-aligned row of buttons and reports a click on any of them
 * through the one Command signal, with the key's command number. A dialog therefore connects once,
 * whatever keys the bar holds.
 */
#include "dialogs/CSoftKeyBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

#include "dialogs/CSoftKey.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "res/StringTable.h"

namespace tovi {

std::vector<SoftKey> SoftKeysOf(int menuBar)
{
    switch (menuBar) {
    case kMenuBarOkCancel:
        return {{str::Ok, IDOK}, {str::Cancel, IDCANCEL}};
    case kMenuBarClose:
        return {{str::Close, IDCANCEL}};
    default:
        return {};
    }
}

CSoftKeyBar::CSoftKeyBar(int menuBar, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::number(menuBar));
    auto* row = new QHBoxLayout(this);
    const QStyle* look = style();
    row->setContentsMargins(look->pixelMetric(QStyle::PM_LayoutLeftMargin),
        look->pixelMetric(QStyle::PM_LayoutTopMargin), look->pixelMetric(QStyle::PM_LayoutRightMargin),
        look->pixelMetric(QStyle::PM_LayoutBottomMargin));
    row->addStretch(1);
    for (const SoftKey& key : SoftKeysOf(menuBar)) {
        auto* button = new CSoftKey(LoadString(key.stringId), this);
        button->setObjectName(QString::number(key.stringId));
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(true);
        // The close bar has no IDOK key and so gets no explicit default; autoDefault still lets
        // its key answer Enter once focused.
        if (key.command == IDOK)
            button->setDefault(true);
        // The connection outlives the temporary key list, so the lambda captures the number itself
        // and not the key.
        const int command = key.command;
        connect(button, &QPushButton::clicked, this, [this, command] { emit Command(command); });
        row->addWidget(button);
        m_keys.push_back(button);
    }
}

} // namespace tovi

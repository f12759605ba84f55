#include "dialogs/CSoftKeyBar.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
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

CSoftKeyBar::CSoftKeyBar(int menuBar, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(menuBar));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const SoftKey& key : SoftKeysOf(menuBar)) {
        auto* button = new QPushButton(LoadString(key.stringId), this);
        button->setObjectName(QString::number(key.stringId));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(true);
        button->setAutoDefault(false);
        if (key.command == IDOK)
            button->setDefault(true);
        const int command = key.command;
        connect(button, &QPushButton::clicked, this, [this, command] { emit Command(command); });
        row->addWidget(button);
    }
    row->addStretch(1);
}

} // namespace tovi

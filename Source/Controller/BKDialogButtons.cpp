/*
 * These are helpers shared by the application's dialogs. One builds the OK/Cancel button box whose
 * clicks call given actions, and one fixes a dialog's size to its layout. BKCentreOverParent sizes
 * a window and centres it over its owner (its shown parent, else a shown main window, else the
 * screen), kept inside the screen's free area. The last shows the too-long-value alert and returns
 * the focus to the offending field. The functions share no state.
 */
#include "BKDialogButtons.h"

#include "Model/Database_Engine/OTVStoreStatus.h"
#include "Model/OTVStatusMessages.h"
#include "Platform/BKApplicationServices.h"
#include "Platform/BKLocalization.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

QDialogButtonBox* BKMakeOkCancelButtons(QDialog* dialog, std::function<void()> ok, std::function<void()> cancel)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* okButton = buttons->addButton(BKLocalizedString("OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    QPushButton* cancelButton = buttons->addButton(BKLocalizedString("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // The buttons are connected by their clicked signals, not through the box's accepted/rejected,
    // so the dialog closes only when the action ends it. With the dialog as context object, the
    // connections end when the dialog is destroyed.
    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, std::move(cancel));
    return buttons;
}

void BKFitDialogToContents(QDialog* dialog)
{
    // The window takes the layout's size hint and cannot be resized. A dialog with no layout is
    // left alone.
    if (QLayout* layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

namespace {

const QWidget* shownMainWindow()
{
    // The first visible main window among the top-level widgets, or null when none is shown.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<const QMainWindow*>(window) && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

void BKCentreOverParent(QWidget* window)
{
    // The layout is activated first so that adjustSize and size() reflect the current contents.
    if (QLayout* layout = window->layout())
        layout->activate();
    // A window shown before keeps the size it was given or dragged to.
    if (!window->testAttribute(Qt::WA_WState_Created) && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    // A hidden owner counts as none and a shown main window is used instead. With neither, the
    // window's own screen is used.
    const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!over || !over->isVisible())
        over = shownMainWindow();
    const QScreen* screen = over ? over->screen() : window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Its buttons stay on the screen: a window grown past it gives back what its minimum allows.
    if (available.isValid() && (window->width() > available.width() || window->height() > available.height()))
        window->resize(window->size().boundedTo(available.size()));
    QRect placed(QPoint(), window->size());
    placed.moveCenter(over ? over->geometry().center() : available.center());
    if (available.isValid()) {
        // For example, with a 600-wide window centred at left 1500 on a screen 0 to 1919 wide,
        // left becomes max(0, min(1500, 1920 − 600)) = 1320.
        placed.moveLeft(std::max(available.left(), std::min(placed.left(), available.right() + 1 - placed.width())));
        placed.moveTop(std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - placed.height())));
    }
    window->move(placed.topLeft());
}

void BKShowUnstorableValue(const QString& label, QLineEdit* field)
{
    // The message reads "label: status text" and has a single OK button.
    BKRunAlertPanel(BKLocalizedString(kDefaultAlertTitle),
                    QStringLiteral("%1: %2").arg(label, OTVStatusMessage(kOTVStatusValueTooLong)),
                    BKLocalizedString("OK"));
    field->setFocus();
    field->selectAll();
}

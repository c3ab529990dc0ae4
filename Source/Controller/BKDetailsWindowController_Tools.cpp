// The record details window's tools: the icon panel and the custom-icon import, the attachment
// button, the date picker, the password generator, Customize and printing one record.

#include "BKDetailsWindowController.h"
#include "BKFileDialog.h"
#include "BKPrintJob.h"

#include "BKController.h"
#include "BKIconSelectionPanel.h"
#include "BKPasswordWindowController.h"
#include "BKTypeSettingsPanel.h"
#include "BKViewImages.h"

#include "Customization/BKDetailsView.h"
#include "Customization/BKElidedLabel.h"
#include "Customization/BKImageMatrix.h"
#include "Model/Database_Engine/OTVDataBase.h"
#include "Model/OTVStatusMessages.h"
#include "Model/OTVUser.h"
#include "Platform/BKApplicationServices.h"
#include "Platform/BKLocalization.h"
#include "Platform/BKWorker.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Icon panel

void BKDetailsWindowController::buildIconPanel()
{
    // The panel's file picker and store-worker runner go through the window's own hooks, so a
    // picker or runner set on the window also governs icon imports. Without a hook, the panel's
    // own defaults run. This must run before iconSelectionPanel, imageMatrix, renewImageMatrix or
    // the icon actions are used, because they reach the panel without a null check.
    mIconSelectionPanel_ = new BKIconSelectionPanel(store(), this);
    mIconSelectionPanel_->setFilePicker([this](QWidget* parent) {
        // The hook is read when the panel asks for files, not when the panel is built, so a picker
        // set after buildIconPanel still applies.
        return mFilePicker_ ? mFilePicker_(parent, OpenPanel::Icons) : BKIconSelectionPanel::runImageOpenPanel(parent);
    });
    mIconSelectionPanel_->setStoreWorkerRunner([this](std::function<void()> work) {
        // Like the picker, the runner hook is looked up at each call.
        if (mStoreWorkerRunner_)
            mStoreWorkerRunner_(std::move(work));
        else
            BKIconSelectionPanel::runOnStoreWorker(std::move(work));
    });
}

QDialog* BKDetailsWindowController::iconSelectionPanel() const
{
    // Null until buildIconPanel has run.
    return mIconSelectionPanel_;
}

BKImageMatrix* BKDetailsWindowController::imageMatrix() const
{
    return mIconSelectionPanel_->imageMatrix();
}

void BKDetailsWindowController::renewImageMatrix()
{
    mIconSelectionPanel_->renewIconMatrix();
}

void BKDetailsWindowController::displayIconSelectionPanel()
{
    // The panel opens with the icon now shown as its starting choice. No number means nothing was
    // chosen, and the button and the selected id stay as they were.
    const std::optional<int> number = mIconSelectionPanel_->chooseIcon(shownIconNumber());
    if (!number)
        return;
    // Both the button's picture and mSelectedImageID_ change together, so what is shown and what
    // is kept never differ after a choice.
    setIconNumber(*number);
    mSelectedImageID_ = *number;
}

void BKDetailsWindowController::customIconPanelOk()
{
    // Both icon actions are forwarded. The panel does the import and its store writes itself.
    mIconSelectionPanel_->customIconPanelOk();
}

void BKDetailsWindowController::addCustomIcons()
{
    mIconSelectionPanel_->addCustomIcons();
}

// ---------------------------------------------------------------------------------------------
// Attachment

void BKDetailsWindowController::attachdetachFile()
{
    // The one button does two jobs: with an attachment it removes it, and without one it picks a
    // file.
    if (mHasAttachmentState_) {
        const int answer = BKRunAlertPanel(BKLocalizedString(kDefaultAlertTitle),
                                           BKLocalizedString("Are you sure you want to delete attachment?"),
                                           BKLocalizedString("No"), BKLocalizedString("Yes"));
        // "No" is the default button and "Yes" the alternate, so only an explicit Yes removes the
        // attachment.
        if (answer != kBKAlertAlternateReturn)
            return;
        // Removing only clears the path and name shown and marks the attachment as changed.
        // Nothing is written to the store here.
        mAttachmentPath_.clear();
        mAttachmentName_->setText(QString());
        mAttachmentModified_ = true;
        setAlternateInfoToAttachmentButton(false);
        return;
    }
    // A picker hook may answer several paths, but only the first is used. The default dialog's
    // single path is wrapped in a list so both cases are read the same way. An empty list or an
    // empty first path means cancelled.
    const QStringList chosen = mFilePicker_ ? mFilePicker_(this, OpenPanel::Attachment)
                                            : QStringList{BKChooseAttachmentFile(this)};
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // The check is made on the file that will be read: links resolved, a regular file.
    const QString resolved = BKAcceptableAttachmentPath(chosen.first());
    // A null path is a refusal, and it is reported with the size-limit message.
    if (resolved.isNull()) {
        alert("The attachment size exceeds 1MB limit.");
        return;
    }
    // The name check and the shown name use the path as chosen. The resolved path is what gets
    // read, so the name shown stays the one the user picked.
    if (!BKAttachmentNameFits(chosen.first())) {
        OTVShowStatusAlert(kOTVStatusValueTooLong);
        return;
    }
    // For a link, mAttachmentPath_ holds its target, while the field shows the link's own file
    // name.
    mAttachmentPath_ = resolved;
    mAttachmentName_->setText(QFileInfo(chosen.first()).fileName());
    mAttachmentModified_ = true;
    setAlternateInfoToAttachmentButton(true);
}

// ---------------------------------------------------------------------------------------------
// Date picker

void BKDetailsWindowController::displayDatePickerWindow(int field)
{
    // Fields are numbered from 1. dateButton and valueField index their arrays at field - 1, so
    // any other number is ignored here.
    if (field < 1 || field > kNoOfFields)
        return;
    mEditedDateButton_ = dateButton(field);
    // The picker starts at the date written in the field's text, with the current date passed
    // along for text that gives none.
    mDatePicker_->setSelectedDate(BKDateFromPickerText(valueField(field)->text(), QDate::currentDate()));
    // Left of the button, reaching from 22 points above its bottom edge downwards.
    const QRect button(mEditedDateButton_->mapTo(this, QPoint(0, 0)), mEditedDateButton_->size());
    const QSize size = mDatePicker_->sizeHint().expandedTo(QSize(140, 150));
    // For example, with a 20×20 button at (300, 200) in window coordinates, the bottom is 219. The
    // frame then starts at x 175 and y 198 and is at least 140×150.
    QRect frame(button.x() - 125, button.bottom() + 1 - 22, size.width(), size.height());
    // The frame is pushed back inside the window: right, then left, then bottom, then top. The
    // left and top moves come last, so they win when the picker is larger than the window. For
    // example, in a 400×300 window the frame's bottom 347 moves to 299, which puts its top at 150.
    frame.moveRight(std::min(frame.right(), width() - 1));
    frame.moveLeft(std::max(frame.left(), 0));
    frame.moveBottom(std::min(frame.bottom(), height() - 1));
    frame.moveTop(std::max(frame.top(), 0));
    mDatePicker_->setGeometry(frame);
    mDatePicker_->raise();
    mDatePicker_->show();
    mDatePicker_->setFocus();
}

void BKDetailsWindowController::disposeDatePicker()
{
    if (mEditedDateButton_) {
        // Each date button's "tag" property holds its field number. The chosen date is written
        // back in the picker's text form. mEditedDateButton_ is not cleared, so a later dispose
        // writes to the same field again.
        const int field = mEditedDateButton_->property("tag").toInt();
        valueField(field)->setText(BKPickerTextFromDate(mDatePicker_->selectedDate()));
    }
    mDatePicker_->hide();
}

void BKDetailsWindowController::removeDatePicker(const QPoint& point)
{
    // The point and the picker's geometry are both in window coordinates, because the picker is
    // placed with coordinates mapped to this window. Hiding it this way does not write its date
    // back, unlike disposeDatePicker.
    if (mDatePicker_->isVisible() && !mDatePicker_->geometry().contains(point))
        mDatePicker_->hide();
}

// ---------------------------------------------------------------------------------------------
// Password generator and Customize

QLineEdit* BKDetailsWindowController::generatorTarget() const
{
    // The QPointer becomes null when the last focused field is deleted. A read-only field is
    // passed over as well. In both cases the password goes into field 1.
    if (mLastValueField_ && !mLastValueField_->isReadOnly())
        return mLastValueField_;
    return valueField(1);
}

void BKDetailsWindowController::displayPasswordSelectionPanel()
{
    // The target is fixed before the sheet opens, from the focus as it was when Generate was
    // pressed.
    QLineEdit* target = generatorTarget();
    // The flag is true only while the sheet runs, and isPanelDisplayed reports it.
    mIsPanelDisplayed_ = true;
    const QString password = mPasswordGenerator_
                                 ? mPasswordGenerator_(this)
                                 : BKPasswordWindowController::sharedPasswordController().displayPasswordGenerationPanel(this);
    mIsPanelDisplayed_ = false;
    // Cancel answers "": the field keeps its text.
    if (!password.isEmpty())
        target->setText(password);
}

void BKDetailsWindowController::displayCustomSettingsPanel()
{
    const std::shared_ptr<OTVType> selected = selectedType();
    if (noTypeExists() || !selected) {
        alert("You need to set the group and type first");
        return;
    }
    // The panel edits a copy: of the record's own labels when it has them, otherwise of the chosen
    // type.
    const OTVType toEdit = mRecordCustomType_ ? *mRecordCustomType_ : *OTVType::createCopyforType(*selected);
    // When this opening has already been customised, the panel reopens on the labels last edited,
    // not on the record's or the type's.
    const bool again = mCustom_.customizing && mIsTypeCustomizedOnce_ && mCustom_.typeCustomFields;
    mIsPanelDisplayed_ = true;
    const OTVType& info = again ? *mCustom_.typeCustomFields : toEdit;
    const std::optional<OTVType> answer =
        mCustomSettingsPanel_ ? mCustomSettingsPanel_(this, info, *selected) : runTypePanel(info, *selected);
    mIsPanelDisplayed_ = false;
    // A cancelled panel leaves the earlier customisation and its flags as they were.
    if (answer) {
        mCustom_.typeCustomFields = answer;
        mCustom_.isCustomFromDetailPanel = true;
        mCustom_.customizing = true;
        mIsTypeCustomizedOnce_ = true;
    }
    // The labels shown come, in order of precedence, from the edited labels, then the record's own
    // labels (toEdit holds their copy), then the chosen type.
    if (mCustom_.typeCustomFields)
        updateUIWithMaskInfo(&*mCustom_.typeCustomFields);
    else
        updateUIWithMaskInfo(mRecordCustomType_ ? &toEdit : selected.get());
}

// The type panel in its customise mode: name, icon and group hidden.
std::optional<OTVType> BKDetailsWindowController::runTypePanel(const OTVType& info, const OTVType& resetInfo)
{
    BKTypeSettingsPanel* panel = nullptr;
    // The application controller's panel is used when there is one. Otherwise the window creates
    // its own panel once and reuses it.
    if (BKController* controller = BKController::sharedApplicationController())
        panel = &controller->typeSettingsPanel();
    if (!panel) {
        if (!mTypeSettingsPanel_)
            mTypeSettingsPanel_ = new BKTypeSettingsPanel(store(), this);
        panel = mTypeSettingsPanel_;
    }
    // The customise flags are set only for this run and cleared afterwards, so a shared panel goes
    // back to its ordinary mode.
    panel->setShouldHideControls(true);
    panel->setCustomizing(true);
    panel->setResetInfo(OTVType::createCopyforType(resetInfo));
    int operation = BKTypeSettingsPanel::kCustomiseOperation;
    const std::shared_ptr<OTVType> answer =
        panel->runCustomSettingsPanelForWindow(this, OTVType::createCopyforType(info), &operation);
    panel->setShouldHideControls(false);
    panel->setCustomizing(false);
    // A null answer from the panel means it was cancelled. Otherwise the answer is copied out by
    // value.
    return answer ? std::optional<OTVType>(*answer) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Printing one record

void BKDetailsWindowController::printRecord()
{
    // Any caller pressing Print gets the same gating as the button itself.
    if (!mPrintButton_->isEnabled())
        return;
    if (noTypeExists() || !selectedGroup()) {
        alert("You need to set the group and type first");
        return;
    }
    // Printed as OK would answer; nothing is stored, and nothing is written to a file.
    const std::shared_ptr<OTVRecord> record =
        itemRecordFromUIWithCustomInfo(mRecordCustomType_ ? &*mRecordCustomType_ : nullptr);
    BKDetailsView view(nullptr, false);
    view.setDataBase(&store());
    // Field 1's value is the header title. The header icon comes from the record's own type when
    // it has one, else from its type.
    view.setHeaderTitle(record->value(1));
    view.setDetailInfo(record);
    const OTVType* type = record->mRecordCustomType() ? record->mRecordCustomType() : record->mType().get();
    view.setHeaderImage(BKViewImages::typeIcon(store(), type));
    // A printer hook gets the laid-out view. The default print job is handed the record and the
    // store instead.
    if (mRecordPrinter_)
        mRecordPrinter_(this, view);
    else
        BKPrintJob::printRecord(record, store(), this);
}

/*
 * Runs a modal dialog that shows and edits one record. The window holds a group and a type
 * chooser, a grid of value fields with labels, mask marks and date buttons, notes, an attachment
 * row and command buttons. orderFrontDetailsWindowWithInfo resets the per-opening state, fills the
 * controls from the record and repeats exec until OK, Cancel or Delete ends the opening.
 * detailPanelOK checks the group, type, permissions and values, then passes the built answer to
 * the caller's writer, and closes only if that write is accepted. commitBeforeLock takes the same
 * OK path with alerts held back by mQuiet_, and keeps any refusal to show once the window is back.
 * An application-wide event filter runs only while the window is shown; it tracks the last focused
 * value field and closes the floating date picker.
 */
#include "BKDetailsWindowController.h"

#include "BKController.h"
#include "BKCopyGuard.h"
#include "BKDialogButtons.h"
#include "BKIconSelectionPanel.h"
#include "BKMainWindowViews.h"
#include "BKViewImages.h"

#include "Customization/BKDrawnImage.h"
#include "Customization/BKElidedLabel.h"
#include "Customization/BKPlainTextEdit.h"
#include "Customization/BKRecordWrites.h"
#include "Model/BKGroup.h"
#include "Model/Database_Engine/OTVDataBase.h"
#include "Model/OTVPermissionWords.h"
#include "Model/Database_Engine/OTVStoreStatus.h"
#include "Model/OTVStatusMessages.h"
#include "Model/OTVUser.h"
#include "Model/OTVUserRights.h"
#include "Platform/BKApplicationServices.h"
#include "Platform/BKLocalization.h"
#include "Platform/BKWorker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kAddAttachmentImage = QStringLiteral("AddAttachment");
const QString kDeleteAttachmentImage = QStringLiteral("DeleteAttachment");
// Name of the dynamic property on the icon button that holds the chosen icon number;
// shownIconNumber reads it back.
const char* const kIconNumberProperty = "iconNumber";
constexpr int kFieldLabelWidth = 130;
// Name of the dynamic property that records which image a button currently shows.
const char* const kImageNameProperty = "imageName";

// Returns the add image when add is true and the delete image otherwise.
QImage attachmentStateImage(bool add)
{
    return BKViewImages::namedImage(add ? kAddAttachmentImageName : kDeleteAttachmentImageName);
}

// A small calendar leaf: the date buttons.
QImage dateButtonImage()
{
    // Draws a 14-pixel calendar leaf: a white page with a coloured top strip, and dots at x 4, 7,
    // 10 and y 8, 10, six in all.
    return BKDrawnImage(14, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 11, 10));
        p.fillRect(QRectF(2, 3, 10, 3), QColor(200, 60, 60));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        for (int x = 4; x <= 10; x += 3)
            for (int y = 8; y <= 10; y += 2)
                p.drawPoint(x, y);
    });
}

} // namespace

BKDetailsWindowController& BKDetailsWindowController::sharedDetailsController()
{
    // Allocated on the first call and never deleted, so the same window, widgets and connections
    // are reused for every opening.
    static BKDetailsWindowController* shared = new BKDetailsWindowController;   // lives for the process
    return *shared;
}

// CustomizeWindowHint together with WindowTitleHint gives a title bar without the usual window
// buttons. buildIconPanel runs after buildWindow, and detailPanelOK later relies on
// mIconSelectionPanel_.
BKDetailsWindowController::BKDetailsWindowController(OTVDataBase* store)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mStore_(store)
{
    setObjectName(QStringLiteral("BKDetailWindow"));
    setWindowTitle(BKLocalizedString("Record Details"));
    setWindowModality(Qt::ApplicationModal);
    buildWindow();
    buildIconPanel();
}

BKDetailsWindowController::~BKDetailsWindowController() = default;

OTVDataBase& BKDetailsWindowController::store() const
{
    // With no store given, every query goes to the shared database.
    return mStore_ ? *mStore_ : OTVDataBase::sharedOTVDataBase();
}

// ---------------------------------------------------------------------------------------------
// The window

void BKDetailsWindowController::buildWindow()
{
    auto* layout = new QVBoxLayout(this);

    // Top row: the group chooser and the type chooser, each stretched, then the icon button.
    auto* choosers = new QHBoxLayout;
    mCategoriesPopupButton_ = new BKPopUpButton(this);
    mCategoriesPopupButton_->setObjectName(QStringLiteral("mCategoriesPopupButton"));
    mTypesPopupButton_ = new BKPopUpButton(this);
    mTypesPopupButton_->setObjectName(QStringLiteral("mTypesPopupButton"));
    mIconSelectionButton_ = new QToolButton(this);
    mIconSelectionButton_->setObjectName(QStringLiteral("mIconSelectionButton"));
    mIconSelectionButton_->setIconSize(QSize(24, 24));
    mIconSelectionButton_->setToolTip(BKLocalizedString("Choose Icon"));
    choosers->addWidget(new QLabel(BKLocalizedString("Group:"), this));
    choosers->addWidget(mCategoriesPopupButton_, 1);
    choosers->addSpacing(12);
    choosers->addWidget(new QLabel(BKLocalizedString("Type:"), this));
    choosers->addWidget(mTypesPopupButton_, 1);
    choosers->addSpacing(12);
    choosers->addWidget(mIconSelectionButton_);
    layout->addLayout(choosers);

    // Fields 1-5 in the left column, 6-10 in the right one.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    const QIcon dateIcon(QPixmap::fromImage(dateButtonImage()));
    // Each field takes four grid columns: label, value, mark and date button. The right half
    // starts at column 5, and column 4 is the gap between the halves. For example, if
    // kDetailsMatrixControlCount is 5, field 7 gets row (7-1)%5 = 1 and column 5.
    for (int field = 1; field <= kNoOfFields; ++field) {
        const size_t index = size_t(field - 1);
        const int row = (field - 1) % kDetailsMatrixControlCount;
        const int column = field <= kDetailsMatrixControlCount ? 0 : 5;
        auto* label = new QLabel(BKGenericFieldLabel(field), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Labels of one width, a long one wrapped: the window keeps its width when the type changes.
        label->setFixedWidth(kFieldLabelWidth);
        label->setWordWrap(true);
        auto* value = new QLineEdit(this);
        value->setObjectName(QStringLiteral("mValue%1").arg(field));
        value->setMinimumWidth(170);
        // The filter lets eventFilter see FocusIn on each value edit, so mLastValueField_ is kept.
        value->installEventFilter(this);
        auto* mark = new QLabel(this);
        mark->setFixedWidth(10);
        auto* date = new QToolButton(this);
        date->setIcon(dateIcon);
        // The field number is also kept on the button; the click lambda captures it directly.
        date->setProperty("tag", field);
        date->setToolTip(BKLocalizedString("Choose a Date"));
        // The date buttons come and go with the labels; their room stays.
        QSizePolicy keepRoom = date->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        date->setSizePolicy(keepRoom);
        date->hide();
        // Each date button opens the picker for its own field.
        connect(date, &QToolButton::clicked, this, [this, field] { displayDatePickerWindow(field); });
        fields->addWidget(label, row, column);
        fields->addWidget(value, row, column + 1);
        fields->addWidget(mark, row, column + 2);
        fields->addWidget(date, row, column + 3);
        mLabelCells_[index] = label;
        mValueFields_[index] = value;
        mMaskCells_[index] = mark;
        mDateButtons_[index] = date;
    }
    // Field 10 is the modification date: shown, never read back.
    mValueFields_[kNoOfFields - 1]->setReadOnly(true);
    mLabelCells_[kNoOfFields - 1]->setText(BKLocalizedString("Date Modified"));
    fields->setColumnMinimumWidth(4, 16);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(6, 1);
    layout->addLayout(fields);
    // Chains Tab through the fields in number order, so it goes down the left column and then into
    // the right one instead of across grid rows.
    for (int field = 1; field < kNoOfFields; ++field)
        setTabOrder(mValueFields_[size_t(field - 1)], mValueFields_[size_t(field)]);

    layout->addWidget(new QLabel(BKLocalizedString("Notes:"), this));
    mNotesTextView_ = new BKPlainTextEdit(this);
    mNotesTextView_->setObjectName(QStringLiteral("mNotesTextView"));
    mNotesTextView_->setTabChangesFocus(true);
    mNotesTextView_->setMinimumHeight(90);
    layout->addWidget(mNotesTextView_, 1);
    // What the window shows leaves it only with the user's Copy right.
    const auto mayCopy = [this] {
        return OTVUserRights(store().mCurrentUser().get(), store().isAdministratorSession())
            .mayUseData(kDataPermissionCopy);
    };
    for (QLineEdit* value : mValueFields_)
        BKCopyGuard::guard(value, mayCopy);
    BKCopyGuard::guard(mNotesTextView_, mayCopy);

    auto* attachment = new QHBoxLayout;
    attachment->addWidget(new QLabel(BKLocalizedString("Attachment:"), this));
    mAttachmentName_ = new BKElidedLabel(this);
    mAttachmentName_->setObjectName(QStringLiteral("mAttachmentName"));
    mAttachmentName_->setTextFormat(Qt::PlainText);
    mAttachmentButton_ = new QToolButton(this);
    mAttachmentButton_->setObjectName(QStringLiteral("mAttachmentButton"));
    attachment->addWidget(mAttachmentName_, 1);
    attachment->addWidget(mAttachmentButton_);
    layout->addLayout(attachment);

    auto* buttons = new QHBoxLayout;
    // Helper that makes a localized push button, connects it to a member slot and adds it to the
    // button row. autoDefault is off, so Enter only triggers the default OK button.
    const auto button = [this, buttons](const char* title, void (BKDetailsWindowController::*action)()) {
        auto* pushButton = new QPushButton(BKLocalizedString(title), this);
        pushButton->setAutoDefault(false);
        connect(pushButton, &QPushButton::clicked, this, action);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    // Button order in the row: Delete, Duplicate, Print, Customize, Generate Password, AutoFill,
    // then a stretch, then Cancel and OK on the right.
    mDeleteButton_ = button("Delete", &BKDetailsWindowController::deleteItem);
    mDuplicateButton_ = button("Duplicate", &BKDetailsWindowController::duplicateItem);
    mPrintButton_ = button("Print...", &BKDetailsWindowController::printRecord);
    mCustomizeButton_ = button("Customize...", &BKDetailsWindowController::displayCustomSettingsPanel);
    mGenerateButton_ = button("Generate Password...", &BKDetailsWindowController::displayPasswordSelectionPanel);
    mAutoFillButton_ = button("AutoFill", &BKDetailsWindowController::webLogin);
    QSizePolicy keepRoom = mAutoFillButton_->sizePolicy();   // the window keeps its width without it
    keepRoom.setRetainSizeWhenHidden(true);
    mAutoFillButton_->setSizePolicy(keepRoom);
    buttons->addStretch(1);
    mCancelButton_ = button("Cancel", &BKDetailsWindowController::detailPanelCancel);
    mOKButton_ = button("OK", &BKDetailsWindowController::detailPanelOK);
    mOKButton_->setDefault(true);
    layout->addLayout(buttons);

    // The inline date picker floats over the fields; hidden until a date button opens it.
    mDatePicker_ = new QCalendarWidget(this);
    mDatePicker_->setObjectName(QStringLiteral("mDatePicker"));
    mDatePicker_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    mDatePicker_->setAutoFillBackground(true);
    QPalette palette = mDatePicker_->palette();
    const QColor selection = palette.color(QPalette::Highlight);
    // Moves each channel of the highlight colour 60% of the way to white. For example, red 0.2
    // becomes 0.2 + 0.8 × 0.6 = 0.68.
    palette.setColor(QPalette::Base, QColor::fromRgbF(selection.redF() + (1 - selection.redF()) * 0.6f,
                                                      selection.greenF() + (1 - selection.greenF()) * 0.6f,
                                                      selection.blueF() + (1 - selection.blueF()) * 0.6f));
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    palette.setColor(QPalette::Text, Qt::blue);
    mDatePicker_->setPalette(palette);
    mDatePicker_->hide();
    // Either a click on a date or its activation closes the picker through disposeDatePicker.
    connect(mDatePicker_, &QCalendarWidget::clicked, this, [this] { disposeDatePicker(); });
    connect(mDatePicker_, &QCalendarWidget::activated, this, [this] { disposeDatePicker(); });

    connect(mAttachmentButton_, &QToolButton::clicked, this, &BKDetailsWindowController::attachdetachFile);
    connect(mIconSelectionButton_, &QToolButton::clicked, this, &BKDetailsWindowController::displayIconSelectionPanel);
    // activated fires only on a choice the user makes, which is why it passes byUser = true. Index
    // changes made by code do not reach it.
    connect(mTypesPopupButton_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { changeTypeSelection(true); });
    // Saves the index shown before the list opens, so the earlier choice is still known after the
    // user picks.
    connect(mTypesPopupButton_, &BKPopUpButton::aboutToPopup, this,
            [this] { mPriviousTypeSelection_ = mTypesPopupButton_->currentIndex(); });
    connect(mCategoriesPopupButton_, &BKPopUpButton::aboutToPopup, this,
            [this] { mPriviousGroupSelection_ = mCategoriesPopupButton_->currentIndex(); });
    // Any change of group re-checks the Duplicate permission. initGroupUIControl blocks this
    // signal while it refills the list, so openings call enableCommandsForChoices themselves.
    connect(mCategoriesPopupButton_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BKDetailsWindowController::enableCommandsForChoices);
    // Index 3 is field 4. Its text decides whether AutoFill is enabled.
    connect(mValueFields_[3], &QLineEdit::textChanged, this, &BKDetailsWindowController::enableCommandsForChoices);
    // Initial state: the button offers to add an attachment, and the default icon is shown.
    setAlternateInfoToAttachmentButton(false);
    setIconNumber(kDefaultIconID);
}

void BKDetailsWindowController::resetDetailSettingsUI()
{
    // Clears the value and mark of every field, including the last one. Labels 6 to kNoOfFields -
    // 1 go back to generic text, and the last label keeps "Date Modified".
    mNotesTextView_->clear();
    for (int field = 1; field <= kNoOfFields; ++field) {
        valueField(field)->clear();
        maskCell(field)->clear();
    }
    for (int field = 6; field < kNoOfFields; ++field)
        labelCell(field)->setText(BKGenericFieldLabel(field));
    mDatePicker_->hide();
}

void BKDetailsWindowController::setIconNumber(int number)
{
    // Both properties are set before the image is looked up, so shownIconNumber reports the number
    // even if no image exists for it.
    mIconSelectionButton_->setProperty(kIconNumberProperty, number);
    mIconSelectionButton_->setProperty(kImageNameProperty, QStringLiteral("Icon%1").arg(number));
    QImage image = store().getImageFromIconIndex(number);
    // When the store has no image for the index, the type icon is drawn from a temporary type that
    // holds only this icon number.
    if (image.isNull()) {
        OTVType standIn;
        standIn.setMTypeIconID(number);
        image = BKViewImages::typeIcon(store(), &standIn);
    }
    mIconSelectionButton_->setIcon(QIcon(QPixmap::fromImage(image)));
}

int BKDetailsWindowController::shownIconNumber() const
{
    const int number = mIconSelectionButton_->property(kIconNumberProperty).toInt();
    // A property of 0 (never set, or set to zero) falls back to mSelectedImageID_.
    return number == 0 ? mSelectedImageID_ : number;
}

void BKDetailsWindowController::setAlternateInfoToAttachmentButton(bool removeState)
{
    // removeState true means the record has an attachment, so the button offers to delete it. The
    // image argument is inverted: the add image is used only when removeState is false.
    mHasAttachmentState_ = removeState;
    mAttachmentButton_->setProperty(kImageNameProperty, removeState ? kDeleteAttachmentImage : kAddAttachmentImage);
    mAttachmentButton_->setIcon(QIcon(QPixmap::fromImage(attachmentStateImage(!removeState))));
    mAttachmentButton_->setToolTip(BKLocalizedString(removeState ? "Delete Attachment" : "Add Attachment"));
}

// ---------------------------------------------------------------------------------------------
// Opening and the answer

std::shared_ptr<OTVRecord> BKDetailsWindowController::orderFrontDetailsWindowWithInfo(
    const std::shared_ptr<OTVRecord>& info, int* operation, const BKDetailsAnswerWriter& write)
{
    // A null record or a null operation pointer returns nullptr without showing the window.
    if (!info || !operation)
        return nullptr;
    mAnswerWriter_ = write;
    mAnswer_.reset();
    // The opened operation is kept for writeAnswer, which works on a copy. The caller's *operation
    // is written only after the loop ends.
    mOpenedOperation_ = *operation;
    mShouldDeleteItem_ = mShouldDuplicateItem_ = mStateForDuplicate_ = false;
    mShouldAddRecord_ = mShouldEditRecord_ = mAttachmentModified_ = false;
    mAttachmentPath_.clear();
    mCustom_ = BKCustomTypeState();
    mIsPanelDisplayed_ = false;
    mLastValueField_ = nullptr;

    // The buttons that add, delete or print follow the user's permission words.
    const OTVUserRights rights(store().mCurrentUser().get(), store().isAdministratorSession());
    // Delete is offered only when editing, and only if the user may delete in the record's group.
    mDeleteButton_->setEnabled(*operation == kDetailsEdit &&
                               rights.mayChangeRecords(kPermissionDelete, info->mGroup().get()));
    mPrintButton_->setEnabled(rights.mayUseData(kDataPermissionPrint));
    mShouldEditRecord_ = *operation == kDetailsEdit;
    mStateForDuplicate_ = *operation == kDetailsDuplicate;
    mShouldAddRecord_ = *operation == kDetailsAdd;

    // The window works on its own copy of the record's labels: the given record (the store's)
    // stays as it is until the caller stores the answer.
    mCurrentRecord_ = info;
    mRecordCustomType_.reset();
    // The custom labels are copied only when the record is customized and has a custom type. Edits
    // then change the copy, not the store's type.
    if (info->mIsCustomized() && info->mRecordCustomType())
        mRecordCustomType_ = *info->mRecordCustomType();
    mCustom_.typeCustomFields = mRecordCustomType_;

    resetDetailSettingsUI();
    // Applies the labels and marks of the custom copy, or of the record's type, before the fields
    // are filled. updateDetailPanelFieldsWithRecord then applies them again.
    updateUIWithMaskInfo(mRecordCustomType_ ? &*mRecordCustomType_ : info->mType().get());
    updateDetailPanelFieldsWithRecord(*info);
    enableCommandsForChoices();
    valueField(1)->setFocus();
    valueField(1)->selectAll();

    // Clears any refusal left over from an earlier opening before the loop begins.
    mRefusalBehindLock_.reset();

    BKCentreOverParent(this);
    int response = exec();
    // Only OK, Cancel and Delete end an opening: the lock hides the window (which ends its
    // loop) and shows it again at the unlock, with what was typed, to be finished.
    while (response != kBKModalStop && response != kBKModalAbort && isVisible()) {
        if (mRefusalBehindLock_) {
            const StoreRefusal refusal = *std::exchange(mRefusalBehindLock_, std::nullopt);
            OTVShowStatusAlert(refusal.status, refusal.serverMessage);
        }
        response = exec();
    }
    mRefusalBehindLock_.reset();

    std::shared_ptr<OTVRecord> result;
    // mAnswer_ is set only when a writer accepted the answer. With no writer, the answer is built
    // here from the final state of the controls. Cancel and Delete return null, and Delete also
    // reports kDetailsDelete.
    if (response == kBKModalStop && mAnswer_) {
        result = mAnswer_;
        *operation = mAnswerOperation_;
    } else if (response == kBKModalStop) {
        result = answerFromUI(mCustom_, operation);
    } else if (mShouldDeleteItem_) {
        *operation = kDetailsDelete;
    }
    // Drops the writer, answer, record and custom type so the shared window holds no record
    // between openings.
    mAnswerWriter_ = nullptr;
    mAnswer_.reset();
    mAttachmentPath_.clear();
    mCurrentRecord_.reset();
    mRecordCustomType_.reset();
    mCustom_.customizing = false;
    return result;
}

void BKDetailsWindowController::initGroupUIControl(const OTVRecord& record)
{
    const OTVGroupList groups = store().groupsForEditing();
    // Blocks currentIndexChanged while the list is rebuilt. Item data is the position in
    // groupsForEditing, the same list that selectedGroup indexes into.
    QSignalBlocker blocker(mCategoriesPopupButton_);
    mCategoriesPopupButton_->clear();
    for (int index = 0; index < groups.size(); ++index)
        mCategoriesPopupButton_->addItem(groups.at(index)->mGroupName(), index);
    const QString name = record.mGroup() ? record.mGroup()->mGroupName() : QString();
    // A record without a group has a null name and skips the search. If nothing is found, the
    // first group is chosen, or none when the list is empty.
    const int found = name.isNull() ? -1 : mCategoriesPopupButton_->findText(name, Qt::MatchExactly);
    mCategoriesPopupButton_->setCurrentIndex(found >= 0 ? found : (groups.isEmpty() ? -1 : 0));
    // Greys out the groups that would not take the record under the current operation.
    offerGroupsThatTakeRecord();
}

BKDetailsWindowController::AnswerWrite
BKDetailsWindowController::answerWriteInto(const std::shared_ptr<BKGroup>& group) const
{
    // Adding, and either duplicate state, always create a new record.
    if (mShouldAddRecord_ || mShouldDuplicateItem_ || mStateForDuplicate_)
        return AnswerWrite::kAdd;
    const std::shared_ptr<BKGroup> given = mCurrentRecord_ ? mCurrentRecord_->mGroup() : nullptr;
    // If either group is missing, or both have the same UID, the write is an edit. Otherwise the
    // record moves to another group.
    return !given || !group || given->mGroupUID() == group->mGroupUID() ? AnswerWrite::kEdit : AnswerWrite::kMove;
}

bool BKDetailsWindowController::groupTakesRecord(const std::shared_ptr<BKGroup>& group) const
{
    const OTVUserRights rights(store().mCurrentUser().get(), store().isAdministratorSession());
    switch (answerWriteInto(group)) {
    case AnswerWrite::kAdd:
        return rights.mayChangeRecords(kPermissionAdd, group.get());
    case AnswerWrite::kEdit:
        return rights.mayChangeRecords(kPermissionEdit, group.get());
    case AnswerWrite::kMove:
        break;
    }
    // A move is judged from the store's current copy of the record's own group to the target
    // group.
    return rights.mayMoveRecord(store().currentGroup(mCurrentRecord_->mGroup()).get(), group.get());
}

void BKDetailsWindowController::offerGroupsThatTakeRecord()
{
    // Works only when the combo box uses a QStandardItemModel, whose items can be disabled one by
    // one.
    auto* model = qobject_cast<QStandardItemModel*>(mCategoriesPopupButton_->model());
    if (!model)
        return;
    const OTVGroupList groups = store().groupsForEditing();
    // Stops at the shorter of the two lists, so a group list that changed since the combo was
    // filled cannot index past the end.
    for (int index = 0; index < model->rowCount() && index < groups.size(); ++index)
        model->item(index)->setEnabled(groupTakesRecord(groups.at(index)));
}

void BKDetailsWindowController::initTypesUIControl(const OTVRecord& record)
{
    const OTVTypeList types = store().typesForEditing();
    QSignalBlocker blocker(mTypesPopupButton_);
    mTypesPopupButton_->clear();
    for (int index = 0; index < types.size(); ++index)
        mTypesPopupButton_->addItem(types.at(index)->mTypeName(), index);
    mTypesPopupButton_->setEnabled(!types.isEmpty());
    // Starts from the first type's icon. updateDetailPanelFieldsWithRecord replaces it with the
    // effective type's icon.
    if (!types.isEmpty())
        setIconNumber(types.first()->mTypeIconID().value_or(kDefaultIconID));
    const QString name = record.mType() ? record.mType()->mTypeName() : QString();
    const int found = name.isNull() ? -1 : mTypesPopupButton_->findText(name, Qt::MatchExactly);
    mTypesPopupButton_->setCurrentIndex(found >= 0 ? found : (types.isEmpty() ? -1 : 0));
}

std::shared_ptr<BKGroup> BKDetailsWindowController::selectedGroup() const
{
    const OTVGroupList groups = store().groupsForEditing();
    const int index = mCategoriesPopupButton_->currentIndex();
    // -1, or an index past the fresh list, gives nullptr.
    return index >= 0 && index < groups.size() ? groups.at(index) : nullptr;
}

std::shared_ptr<OTVType> BKDetailsWindowController::selectedType() const
{
    const OTVTypeList types = store().typesForEditing();
    const int index = mTypesPopupButton_->currentIndex();
    return index >= 0 && index < types.size() ? types.at(index) : nullptr;
}

const OTVType* BKDetailsWindowController::effectiveType() const
{
    // Order of precedence: fields customised in this window, then the record's own custom copy,
    // then the chosen type.
    if (mCustom_.isCustomFromDetailPanel && mCustom_.typeCustomFields)
        return &*mCustom_.typeCustomFields;
    if (mRecordCustomType_)
        return &*mRecordCustomType_;
    return selectedType().get();
}

bool BKDetailsWindowController::noTypeExists() const
{
    // An empty type list means no record can be stored; detailPanelOK and duplicateItem check
    // this.
    return mTypesPopupButton_->count() == 0;
}

void BKDetailsWindowController::updateDetailPanelFieldsWithRecord(const OTVRecord& record)
{
    initGroupUIControl(record);
    initTypesUIControl(record);
    // Passing false keeps the record's custom labels instead of discarding them.
    changeTypeSelection(false);
    mNotesTextView_->setPlainText(record.mNotes());

    // The last field holds the stored modification text. A duplicate shows the current time
    // instead, since it will be a new record.
    const QString modified = record.value(kNoOfFields);
    if (mStateForDuplicate_)
        valueField(kNoOfFields)->setText(
            OTVRecord::modificationDateDisplayText(OTVRecord::modificationDateText(QDateTime::currentDateTime())));
    else if (!modified.isEmpty())
        valueField(kNoOfFields)->setText(OTVRecord::modificationDateDisplayText(modified));

    const OTVType* type = effectiveType();
    if (type)
        setIconNumber(type->mTypeIconID().value_or(kDefaultIconID));
    // Only fields before the last are filled. A null value leaves the field as cleared.
    for (int field = 1; field < kNoOfFields; ++field) {
        const QString value = record.value(field);
        if (!value.isNull())
            valueField(field)->setText(value);
    }
    showLabelsAndMarks(type, true);

    const bool attached = record.mHasAttachment();
    mAttachmentName_->setText(attached ? record.mAttachmentName() : QString());
    // Sets the attachment button to delete when the record has an attachment, and to add
    // otherwise.
    setAlternateInfoToAttachmentButton(attached);
}

void BKDetailsWindowController::showLabelsAndMarks(const OTVType* type, bool genericForEmpty)
{
    // The last field's label is excluded here, so "Date Modified" stays, but the mask loop below
    // includes it.
    for (int field = 1; field < kNoOfFields; ++field) {
        const QString label = type ? type->label(field).trimmed() : QString();
        // The date button shows only for a non-empty label that BKLabelShowsDateButton accepts.
        dateButton(field)->setVisible(!label.isEmpty() && BKLabelShowsDateButton(label));
        if (!label.isEmpty())
            labelCell(field)->setText(label);
        else if (genericForEmpty)
            labelCell(field)->setText(BKGenericFieldLabel(field));
    }
    // No type, or a type without a mask, passes nullopt, and BKFieldIsMasked decides each field
    // from that.
    const std::optional<int> mask = type ? type->mTypeMask() : std::nullopt;
    for (int field = 1; field <= kNoOfFields; ++field)
        maskCell(field)->setText(BKFieldIsMasked(mask, field) ? kDetailsMaskMark : QString());
}

void BKDetailsWindowController::updateUIWithMaskInfo(const OTVType* type)
{
    // genericForEmpty is false, so an empty label keeps whatever text the label already has.
    showLabelsAndMarks(type, false);
}

void BKDetailsWindowController::changeTypeSelection(bool byUser)
{
    const std::shared_ptr<OTVType> type = selectedType();
    if (byUser) {
        // The user's own choice of type: the labels of the record's own go.
        mRecordCustomType_.reset();
        mCustom_ = BKCustomTypeState();
    }
    // AutoFill is shown only for the web login type, and only when a web login callback is set.
    mAutoFillButton_->setVisible(type && type->mTypeUID() == kWebLoginUID && mWebLogin_);
    // Runs before the null-type return, so the buttons are updated even when no type is chosen.
    enableCommandsForChoices();
    if (!type)
        return;
    // A user's choice shows the chosen type itself. Filling from a record shows effectiveType,
    // which may be a custom copy. It is not null here, because the selected type exists.
    const OTVType* shown = byUser ? type.get() : effectiveType();
    setIconNumber(shown->mTypeIconID().value_or(kDefaultIconID));
    showLabelsAndMarks(shown, true);
}

BKDetailsForm BKDetailsWindowController::formFromUI() const
{
    BKDetailsForm form;
    form.group = selectedGroup();
    form.type = selectedType();
    // values[field - 1] holds field 1 up to the field before the last. The modification date is
    // never read back.
    for (int field = 1; field < kNoOfFields; ++field)
        form.values[size_t(field - 1)] = valueField(field)->text();
    form.notes = mNotesTextView_->toPlainText();
    form.iconNumber = shownIconNumber();
    form.attachmentName = mAttachmentName_->text();
    form.pendingAttachmentPath = mAttachmentPath_;
    form.attachmentModified = mAttachmentModified_;
    form.duplicateMode = mStateForDuplicate_;
    return form;
}

std::shared_ptr<OTVRecord> BKDetailsWindowController::itemRecordFromUIWithCustomInfo(const OTVType* customType)
{
    // Uses the live mCustom_, so whatever BKRecordFromForm changes in it is kept.
    return BKRecordFromForm(formFromUI(), customType, mCustom_, QDateTime::currentDateTime());
}

// The customising state is passed in, so each caller decides whether changes made while building
// last. writeAnswer passes a copy, and the end of an opening passes mCustom_.
std::shared_ptr<OTVRecord> BKDetailsWindowController::answerFromUI(BKCustomTypeState& state, int* operation) const
{
    const std::shared_ptr<OTVRecord> answer = BKRecordFromForm(
        formFromUI(), mRecordCustomType_ ? &*mRecordCustomType_ : nullptr, state, QDateTime::currentDateTime());
    // Either duplicate flag turns the answer into a duplicate. An edit takes the identity of the
    // opened record so it replaces that record.
    if (mShouldDuplicateItem_ || mStateForDuplicate_)
        *operation = kDetailsDuplicate;
    else if (*operation == kDetailsEdit)
        BKTakeIdentityForReplace(*answer, *mCurrentRecord_, mAttachmentModified_);
    return answer;
}

// The caller's write runs before the window closes: a refusal is told and the window stays,
// with everything typed. A lost connection ends the session instead: the window closes.
bool BKDetailsWindowController::writeAnswer()
{
    mAnswer_.reset();
    // With no writer, the answer counts as accepted, and the caller builds it after the loop.
    if (!mAnswerWriter_)
        return true;
    // Copies are used so that a refused write leaves mCustom_ and the opened operation as they
    // were for the next try.
    BKCustomTypeState state = mCustom_;
    int operation = mOpenedOperation_;
    const std::shared_ptr<OTVRecord> answer = answerFromUI(state, &operation);
    const int status = mAnswerWriter_(answer, operation);
    // A lost-connection status falls through like success: mAnswer_ is set and OK closes the
    // window.
    if (status != kOTVStatusOK && !OTVIsLostConnectionStatus(status)) {
        // The lock's OK is told once the window is back: the user must not take it as stored.
        if (mQuiet_)
            mRefusalBehindLock_ = StoreRefusal{status, store().lastServerMessage()};
        else
            OTVShowStatusAlert(status, store().lastServerMessage());
        return false;
    }
    mCustom_ = state;
    mAnswer_ = answer;
    mAnswerOperation_ = operation;
    return true;
}

bool BKDetailsWindowController::commitBeforeLock()
{
    // Returns true when the window is not open, or when OK closed it. It returns false when a
    // check or the write kept it open.
    if (!isVisible())
        return true;
    mQuiet_ = true;
    detailPanelOK();
    mQuiet_ = false;
    return !isVisible();
}

void BKDetailsWindowController::alert(const char* message)
{
    // While quiet (during the lock), alerts are dropped; the method calling alert still returns
    // early.
    if (mQuiet_)
        return;
    BKRunAlertPanel(BKLocalizedString(kDefaultAlertTitle), BKLocalizedString(message), BKLocalizedString("OK"));
}

// A value that the store would refuse is named before the window closes: what was typed stays.
bool BKDetailsWindowController::valuesCanBeStored()
{
    const int field = BKFirstUnstorableField(formFromUI());
    // 0 means every value can be stored; otherwise it is the number of the first field the store
    // would refuse.
    if (field == 0)
        return true;
    if (!mQuiet_)
        BKShowUnstorableValue(labelCell(field)->text(), valueField(field));
    return false;
}

// ---------------------------------------------------------------------------------------------
// OK, Cancel, Delete, close

void BKDetailsWindowController::detailPanelOK()
{
    if (noTypeExists()) {
        alert("Record must belong to some type. Please add a type.");
        return;
    }
    // While the icon panel is open, OK confirms the icon choice and the window stays open.
    if (mIconSelectionPanel_->isVisible()) {
        customIconPanelOk();
        return;
    }
    if (!selectedGroup()) {
        alert("You need to set the group and type first");
        return;
    }
    // The group chosen must take the record: told now, the user can choose another and loses
    // nothing of what was typed.
    if (!groupTakesRecord(selectedGroup())) {
        const AnswerWrite write = answerWriteInto(selectedGroup());
        alert(write == AnswerWrite::kAdd    ? "You may not add records to this group. Please choose another group."
              : write == AnswerWrite::kMove ? "You may not move the record from its group to this group. Please "
                                              "choose another group."
                                            : "You may not change records of this group. Please choose another group.");
        return;
    }
    if (!valuesCanBeStored())
        return;
    const QString notes = mNotesTextView_->toPlainText();
    // When quiet, the method returns without cutting the notes, so commitBeforeLock reports the
    // window as still open.
    if (notes.size() > kDetailsNotesLimit) {
        // Cut only before the user's eyes: the lock leaves the notes as typed.
        if (mQuiet_)
            return;
        mNotesTextView_->setPlainText(BKTruncatedNotes(notes));
        alert("The Note Field was truncated to 4000 characters.");
        return;
    }
    if (!writeAnswer())
        return;
    // kBKModalStop ends exec, and the opening then returns mAnswer_.
    done(kBKModalStop);
}

void BKDetailsWindowController::detailPanelCancel()
{
    done(kBKModalAbort);
}

void BKDetailsWindowController::deleteItem()
{
    // Checks the button state, so a call while Delete is disabled does nothing.
    if (!mDeleteButton_->isEnabled())
        return;
    // Asked while the window is up: No (Esc, the close box) goes back to what was typed.
    if (!BKConfirmRecordDeletion())
        return;
    // The flag makes the opening report kDetailsDelete after the abort.
    mShouldDeleteItem_ = true;
    done(kBKModalAbort);
}

void BKDetailsWindowController::reject()
{
    // Esc and the close box hide the picker, then end the opening as a cancel.
    mDatePicker_->hide();
    done(kBKModalAbort);
}

void BKDetailsWindowController::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Accepts the close, and ends the opening as a cancel only if the window is still shown.
    if (isVisible())
        reject();
}

// ---------------------------------------------------------------------------------------------
// Duplicate

void BKDetailsWindowController::duplicateItem()
{
    // The copy is stored in the group chosen now.
    const OTVUserRights rights(store().mCurrentUser().get(), store().isAdministratorSession());
    const std::shared_ptr<BKGroup> group = selectedGroup();
    // A null group passes this check but is stopped by the next one.
    if (!mDuplicateButton_->isEnabled() || (group && !rights.mayChangeRecords(kPermissionAdd, group.get())))
        return;
    if (noTypeExists() || !selectedGroup()) {
        alert("You need to set the group and type first");
        return;
    }
    // A second press, when already in duplicate state, checks the values before they are stored at
    // once.
    if (mStateForDuplicate_ && !valuesCanBeStored())
        return;
    // From here on the answer is a new record, so deleting the opened one is no longer offered.
    mDeleteButton_->setEnabled(false);
    mShouldDuplicateItem_ = true;
    if (mStateForDuplicate_)
        storeDuplicateNow();
    QLineEdit* first = valueField(1);
    // " Copy" is appended on every press.
    first->setText(first->text() + BKLocalizedString(" Copy"));
    mStateForDuplicate_ = true;
    // From now on the answer is a new record: the groups that take one.
    offerGroupsThatTakeRecord();
}

// The second press: the content is stored at once as a new record.
void BKDetailsWindowController::storeDuplicateNow()
{
    const std::shared_ptr<OTVRecord> record =
        itemRecordFromUIWithCustomInfo(mRecordCustomType_ ? &*mRecordCustomType_ : nullptr);
    // When the attachment was not changed, the copy reuses the opened record's file path, or
    // copies the stored row if there is no path.
    if (!mAttachmentModified_ && record->mHasAttachment()) {
        const QString givenPath = mCurrentRecord_->mAttachmentPath();
        if (!givenPath.isEmpty()) {
            record->setMAttachmentPath(givenPath);
            record->setMAttachmentState(kAttachmentStoreFile);
        } else {
            record->setMAttachmentState(kAttachmentCopyRow);
        }
    }
    const BKAddAsNewResult added = BKAddRecordAsNew(store(), *mCurrentRecord_, record);
    // The status is shown for every outcome, OK included.
    OTVShowStatusAlert(added.addStatus);
    if (added.addStatus != kOTVStatusOK)
        return;   // nothing was stored: nothing to log
    const std::shared_ptr<OTVUser> user = store().mCurrentUser();
    store().addLogEvent(QStringLiteral("Duplicate Record"), record->value(1), QString(),
                        user ? user->mUsername() : QString());
}

void BKDetailsWindowController::enableCommandsForChoices()
{
    const OTVUserRights rights(store().mCurrentUser().get(), store().isAdministratorSession());
    const std::shared_ptr<BKGroup> group = selectedGroup();
    // Duplicate needs a chosen group in which the user may add records.
    mDuplicateButton_->setEnabled(group && rights.mayChangeRecords(kPermissionAdd, group.get()));
    // AutoFill is enabled only when field 4 gives a non-empty web login URL.
    mAutoFillButton_->setEnabled(!BKWebLoginUrl(valueField(4)->text()).isEmpty());
}

void BKDetailsWindowController::webLogin()
{
    // Checks the callback and the button again, so a call made while AutoFill is hidden or
    // disabled does nothing.
    if (!mWebLogin_ || mAutoFillButton_->isHidden() || !mAutoFillButton_->isEnabled())
        return;
    // Built as OK would build it, on a copy of the customising state: nothing of it is kept.
    BKCustomTypeState state = mCustom_;
    const std::shared_ptr<OTVRecord> shown = BKRecordFromForm(
        formFromUI(), mRecordCustomType_ ? &*mRecordCustomType_ : nullptr, state, QDateTime::currentDateTime());
    mWebLogin_(*shown);
}

// ---------------------------------------------------------------------------------------------
// Events

void BKDetailsWindowController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Installed on the whole application only while the window is shown, so presses on any of its
    // widgets reach eventFilter. hideEvent removes it.
    qApp->installEventFilter(this);
}

void BKDetailsWindowController::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool BKDetailsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Records the last value field to take focus, ignoring the read-only last field.
        for (int field = 1; field < kNoOfFields; ++field)
            if (watched == valueField(field))
                mLastValueField_ = valueField(field);
    }
    // Everything below applies only while the picker is open.
    if (!mDatePicker_ || !mDatePicker_->isVisible())
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Ignores events for widgets outside this window.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            removeDatePicker(mapFromGlobal(mouse->globalPosition().toPoint()));
    } else if (event->type() == QEvent::KeyPress) {
        // Key presses carry no position: they close the picker unless they are typed into it. The
        // receiver says where they were typed (the focus widget is unknown while the window is not
        // active); the window's own widgets above the picker only see keys passed up from below.
        const bool intoPicker = widget == mDatePicker_ || mDatePicker_->isAncestorOf(widget);
        // A key passed up from a child of the picker reaches the picker's ancestors too, so those
        // keys leave it open.
        const bool passedUp = widget->isAncestorOf(mDatePicker_);
        if (!intoPicker && !passedUp)
            mDatePicker_->hide();
    }
    return QDialog::eventFilter(watched, event);
}

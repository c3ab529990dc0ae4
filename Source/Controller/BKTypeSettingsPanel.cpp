/*
 * A modal dialog that edits a type: its name, icon and group, plus a label and a mask checkbox for
 * each field. runCustomSettingsPanelForWindow resets the per-run state (operation, edited type,
 * edit flag, old names), fills the controls from the given type or from defaults, and runs exec().
 * The OK handler validates the texts and the name, decides between editing in place and creating a
 * new type, and checks for duplicates before closing with kBKModalStop. After that, the result is
 * built from the controls. BKStoreTypeFromPanel runs the panel and writes that result through
 * updateType or addType.
 */
#include "BKTypeSettingsPanel.h"

#include "BKIconSelectionPanel.h"

#include "BKController.h"
#include "BKDialogButtons.h"

#include "Customization/BKImageMatrix.h"
#include "Model/BKGroup.h"
#include "Model/Database_Engine/OTVTextFits.h"
#include "Model/OTVStatusMessages.h"
#include "Model/OTVType.h"
#include "Platform/BKApplicationServices.h"
#include "Platform/BKLocalization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFieldsPerColumn = 5;

// Every alert from this panel uses the default localized title and a single OK button.
void showAlert(const QString& message)
{
    BKRunAlertPanel(BKLocalizedString(kDefaultAlertTitle), message, BKLocalizedString("OK"));
}

} // namespace

BKTypeSettingsPanel::BKTypeSettingsPanel(OTVDataBase& store, QWidget* parent)
    : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("mCustomSettingsPanel"));
    setWindowTitle(BKLocalizedString("Type Settings"));
    // By default the chooser opens the icon panel, which iconSelectionPanel creates only on the
    // first click.
    iconChooser_ = [this](QWidget*, int current) { return iconSelectionPanel().chooseIcon(current); };

    mTypeNameLable_ = new QLabel(BKLocalizedString("Type Name:"), this);
    mTypeNameField_ = new QLineEdit(this);
    mTypeNameField_->setObjectName(QStringLiteral("mTypeNameField"));
    mIconLabel_ = new QLabel(BKLocalizedString("Icon:"), this);
    mCustomIconButton_ = new QToolButton(this);
    mCustomIconButton_->setObjectName(QStringLiteral("mCustomIconButton"));
    mCustomIconButton_->setIconSize(QSize(24, 24));
    mCustomIconButton_->setFixedSize(36, 36);
    mCustomIconButton_->setToolTip(BKLocalizedString("Choose Icon"));
    connect(mCustomIconButton_, &QToolButton::clicked, this, [this] { chooseIcon(); });
    mGroupNameLabel_ = new QLabel(BKLocalizedString("Group:"), this);
    mGroupSelectionPopupForType_ = new QComboBox(this);
    mGroupSelectionPopupForType_->setObjectName(QStringLiteral("mGroupSelectionPopupForType"));
    mGroupSelectionPopupForType_->setMinimumContentsLength(16);

    auto* top = new QGridLayout;
    top->addWidget(mTypeNameLable_, 0, 0);
    top->addWidget(mTypeNameField_, 0, 1);
    top->addWidget(mIconLabel_, 0, 2);
    top->addWidget(mCustomIconButton_, 0, 3);
    top->addWidget(mGroupNameLabel_, 1, 0);
    top->addWidget(mGroupSelectionPopupForType_, 1, 1);
    top->setColumnStretch(1, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(BKLocalizedString("Field Labels"), this), 0, 0);
    fields->addWidget(new QLabel(BKLocalizedString("Mask"), this), 0, 1);
    fields->addWidget(new QLabel(BKLocalizedString("Field Labels"), this), 0, 3);
    fields->addWidget(new QLabel(BKLocalizedString("Mask"), this), 0, 4);
    // Each field gets a label editor and a mask checkbox, stored at index field - 1 in mLabels_
    // and mMasks_. The same zero-based index is used wherever the field number runs from 1.
    for (int field = 1; field <= kNoOfFields; ++field) {
        auto* label = new QLineEdit(this);
        label->setObjectName(QStringLiteral("mFieldLabel%1").arg(field));
        auto* mask = new QCheckBox(this);
        mask->setObjectName(QStringLiteral("mFieldMask%1").arg(field));
        mask->setToolTip(BKLocalizedString("Show this field masked"));
        // Fields 1-5 in the first column, 6-10 in the second.
        const int row = 1 + (field - 1) % kFieldsPerColumn;
        // For example, field 7 goes to row 1 + 6 % 5 = 2, column 3, and its checkbox to column 4.
        const int column = field <= kFieldsPerColumn ? 0 : 3;
        fields->addWidget(label, row, column);
        fields->addWidget(mask, row, column + 1);
        mLabels_[field - 1] = label;
        mMasks_[field - 1] = mask;
    }
    // The fill and read code always writes defaultLabel for the last field, so anything typed
    // there would be replaced anyway.
    mLabels_[kNoOfFields - 1]->setReadOnly(true);   // the modification date's label is fixed
    // Column 2 holds no widgets. It is an empty gap between the two halves of the grid.
    fields->setColumnMinimumWidth(2, 16);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(3, 1);

    mResetButton_ = new QPushButton(BKLocalizedString("Reset"), this);
    mResetButton_->setObjectName(QStringLiteral("mResetButton"));
    // With auto-default off, Return does not press Reset when it has focus, and goes to the
    // dialog's default button instead.
    mResetButton_->setAutoDefault(false);
    connect(mResetButton_, &QPushButton::clicked, this, [this] { customSettingsReset(); });
    QDialogButtonBox* buttons = BKMakeOkCancelButtons(this, [this] { customSettingsOK(); }, [this] { customSettingsCancel(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(mResetButton_);
    bottom->addWidget(buttons, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addLayout(bottom);
    setIconNumber(kDefaultIconID);
}

// Returns "Date Mod" for the last field and "Field N" for any other. For example, field 3 gives
// the localized word "Field" followed by 3.
QString BKTypeSettingsPanel::defaultLabel(int field)
{
    if (field == kNoOfFields)
        return BKLocalizedString("Date Mod");
    return QStringLiteral("%1 %2").arg(BKLocalizedString("Field")).arg(field);
}

// Remembers the number for typeValuesFromUI and customTypeFromUI. If the store has no image for
// it, the button shows no icon.
void BKTypeSettingsPanel::setIconNumber(int number)
{
    mIconNumber_ = number;
    const QImage image = store_.getImageFromIconIndex(number);
    mCustomIconButton_->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    mCustomIconButton_->setProperty("iconNumber", number);
}

std::shared_ptr<OTVType> BKTypeSettingsPanel::runCustomSettingsPanelForWindow(QWidget* window,
                                                                            const std::shared_ptr<OTVType>& type,
                                                                            int* operation)
{
    // A null operation pointer is treated as an add.
    mOperation_ = operation ? *operation : kAddOperation;
    mTempCustomTypeReference_ = type;
    mShouldEditType_ = false;
    mPreviousTypeName_.clear();
    mOldTypeName_.clear();
    mGroupSelectionPopupForType_->setVisible(true);
    mGroupNameLabel_->setVisible(true);
    // Editing applies only when a type is given. Customising hides the group controls because the
    // type's group is not edited there.
    if (mOperation_ == kEditOperation && type) {
        mPreviousTypeName_ = type->mTypeName();
        mShouldEditType_ = true;
    } else if (mOperation_ == kCustomiseOperation) {
        mGroupSelectionPopupForType_->setVisible(false);
        mGroupNameLabel_->setVisible(false);
    }
    // When controls are hidden, only labels and masks can be changed, and Reset is shown instead.
    // The flag is set before the run and cleared at the end.
    const bool hide = mShouldHideControls_;
    for (QWidget* control : std::initializer_list<QWidget*>{mCustomIconButton_, mIconLabel_, mTypeNameField_,
                                                            mTypeNameLable_})
        control->setVisible(!hide);
    mResetButton_->setVisible(hide);
    // The popup must be filled before initUIControlsWithInfo, which selects a group by looking up
    // its name among these items.
    initGroupUIControlForTypePanel();
    if (type) {
        mOldTypeName_ = type->mTypeName();
        initUIControlsWithInfo(*type);
    } else {
        resetCustomSettingsUI();
    }

    // The two-argument setParent keeps the window flags, so the panel stays a dialog rather than
    // becoming a child widget.
    if (window != parentWidget())
        setParent(window, windowFlags());
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    BKCentreOverParent(this);
    std::shared_ptr<OTVType> result;
    // An edit returns a changed copy and leaves *operation alone. Otherwise, including a renamed
    // type or a "Yes" to creating a new type, a fresh type is built and *operation is reported as
    // an add.
    if (exec() == kBKModalStop) {
        if (type && mShouldEditType_) {
            result = OTVType::createCopyforType(*type);
            typeValuesFromUI(*result);
        } else {
            result = customTypeFromUI();
            if (operation)
                *operation = kAddOperation;
        }
        setCustomizing(true);
    }
    // The per-run state is cleared so the next run starts fresh. mGroupForNewType_ and the hide
    // flag apply to one run only.
    mShouldEditType_ = false;
    mTempCustomTypeReference_.reset();
    mGroupForNewType_.clear();
    setShouldHideControls(false);
    return result;
}

void BKTypeSettingsPanel::initGroupUIControlForTypePanel()
{
    mGroupSelectionPopupForType_->clear();
    for (const std::shared_ptr<BKGroup>& group : store_.groupsForEditing())
        mGroupSelectionPopupForType_->addItem(group->mGroupName(), group->mGroupUID());
    // A new type offers the group it is made for, else the first; a type's own group, or none,
    // is shown when filling.
    const int chosen = mGroupForNewType_.isEmpty() ? -1 : mGroupSelectionPopupForType_->findData(mGroupForNewType_);
    // The chosen group is selected if it is found, otherwise the first item, or nothing when there
    // are no groups.
    mGroupSelectionPopupForType_->setCurrentIndex(chosen >= 0 ? chosen
                                                  : mGroupSelectionPopupForType_->count() > 0 ? 0 : -1);
}

void BKTypeSettingsPanel::initUIControlsWithInfo(const OTVType& type)
{
    const std::shared_ptr<BKGroup> group = store_.groupWithUID(type.mSelectedGroupUID());
    // If the type's group UID matches no group, the index is -1 and the popup shows no selection.
    mGroupSelectionPopupForType_->setCurrentIndex(
        group ? mGroupSelectionPopupForType_->findText(group->mGroupName(), Qt::MatchExactly) : -1);
    if (!type.mTypeName().isEmpty())
        mTypeNameField_->setText(type.mTypeName());
    // Field n uses bit n - 1. For example, a mask of 5 checks fields 1 and 3.
    const int mask = type.mTypeMask().value_or(0);
    for (int field = 1; field <= kNoOfFields; ++field) {
        const QString label = type.label(field);
        // Empty labels show their default, and the last field always does.
        mLabels_[field - 1]->setText(field == kNoOfFields || label.isEmpty() ? defaultLabel(field) : label);
        mMasks_[field - 1]->setChecked(mask & (1 << (field - 1)));
    }
    setIconNumber(type.mTypeIconID().value_or(kDefaultIconID));
}

void BKTypeSettingsPanel::resetCustomSettingsUI()
{
    mTypeNameField_->clear();
    for (int field = 1; field <= kNoOfFields; ++field) {
        mLabels_[field - 1]->setText(defaultLabel(field));
        mMasks_[field - 1]->setChecked(false);
    }
    setIconNumber(kDefaultIconID);
}

void BKTypeSettingsPanel::labelsAndMaskFromUI(OTVType& type) const
{
    int mask = 0;
    for (int field = 1; field <= kNoOfFields; ++field) {
        const QString text = mLabels_[field - 1]->text();
        // Labels are read back under the same rule used when filling. For example, checking fields
        // 1 and 3 gives a mask of 1 | 4 = 5.
        type.setLabel(field, text.isEmpty() || field == kNoOfFields ? defaultLabel(field) : text);
        if (mMasks_[field - 1]->isChecked())
            mask |= 1 << (field - 1);
    }
    type.setMTypeMask(mask);
}

void BKTypeSettingsPanel::typeValuesFromUI(OTVType& type) const
{
    labelsAndMaskFromUI(type);
    // The group is not touched here, so an edited type keeps its group. The name and icon are
    // written only when their controls were visible.
    if (!mShouldHideControls_) {
        type.setMTypeName(mTypeNameField_->text());
        type.setMTypeIconID(mIconNumber_);
    }
}

std::shared_ptr<OTVType> BKTypeSettingsPanel::customTypeFromUI()
{
    std::shared_ptr<OTVType> type = OTVType::createType();
    labelsAndMaskFromUI(*type);
    if (!mShouldHideControls_) {
        type->setMTypeName(mTypeNameField_->text());
        type->setMTypeIconID(mIconNumber_);
        // The group is found by the text shown in the popup. With no selection, or no match, the
        // type belongs to kAllGroupsUID.
        const std::shared_ptr<BKGroup> group =
            mGroupSelectionPopupForType_->currentIndex() < 0
                ? nullptr
                : store_.getGroupFromGroupName(mGroupSelectionPopupForType_->currentText());
        type->setMSelectedGroupUID(group ? group->mGroupUID() : kAllGroupsUID);
    } else if (mTempCustomTypeReference_) {
        // A record's own labels keep the icon and name of the type they customise: only the
        // labels and the mask were open to change.
        type->setMTypeName(mTempCustomTypeReference_->mTypeName());
        type->setMTypeIconID(mTempCustomTypeReference_->mTypeIconID().value_or(kDefaultIconID));
    }
    // The last type built here is kept in mCustomTypeSaved_ as well as being returned.
    mCustomTypeSaved_ = type;
    return type;
}

bool BKTypeSettingsPanel::textsFit()
{
    QList<QLineEdit*> texts(mLabels_.begin(), mLabels_.end());
    // The name is checked first, and only when it can be edited. The first text that is too long
    // gets focus and is selected, and checking stops there.
    if (!mShouldHideControls_)
        texts.prepend(mTypeNameField_);
    for (QLineEdit* text : texts) {
        if (!OTVFitsEncipheredTinyBlob(text->text())) {
            showAlert(OTVStatusMessage(kOTVStatusValueTooLong));
            text->setFocus();
            text->selectAll();
            return false;
        }
    }
    return true;
}

void BKTypeSettingsPanel::customSettingsOK()
{
    // Names and labels the type tables cannot hold are refused before anything is written.
    if (!textsFit())
        return;
    if (mShouldHideControls_) {
        done(kBKModalStop);
        return;
    }
    const QString name = mTypeNameField_->text();
    if (BKController::isStringAnEmptySet(name)) {
        BKRunAlertPanel(QString(), QStringLiteral("You must specify a name for this type."), QStringLiteral("OK"));
        return;
    }
    // For an edit, a changed name always means a new type. With the same name, the user is asked
    // only if the values shown differ from the type.
    if (mOperation_ == kEditOperation && mTempCustomTypeReference_) {
        if (name != mPreviousTypeName_) {
            mShouldEditType_ = false;   // a renamed type becomes a new one
        } else {
            std::shared_ptr<OTVType> described = OTVType::createCopyforType(*mTempCustomTypeReference_);
            typeValuesFromUI(*described);
            if (!described->isEqualToType(*mTempCustomTypeReference_)) {
                // The default, No, rewrites every record of the type: Esc and close cancel.
                const int answer = BKRunAlertPanelCancelledBy(
                    kBKAlertAlternateReturn, BKLocalizedString(kDefaultAlertTitle),
                    BKLocalizedString("Changing existing type will reflect on all the records under this type. Would "
                                      "you like to create a new Type instead?"),
                    BKLocalizedString("No"), BKLocalizedString("Cancel"), BKLocalizedString("Yes"));
                // Cancel keeps the panel open unchanged. Yes turns the edit into a new type and
                // clears the controls, with the panel still open. No edits the type in place.
                if (answer == kBKAlertAlternateReturn)
                    return;
                if (answer == kBKAlertOtherReturn) {
                    mShouldEditType_ = false;
                    resetCustomSettingsUI();
                    return;
                }
                mShouldEditType_ = true;
            }
        }
    }
    // An edit that keeps its old name skips the duplicate check, because the type would match
    // itself.
    if (mShouldEditType_ && name == mOldTypeName_) {
        done(kBKModalStop);
        return;
    }
    int status = kOTVStatusOK;
    const bool duplicate = store_.checkForTypeDuplicate(name, &status);
    if (status != kOTVStatusOK) {
        // An unchecked name could be a duplicate: the panel stays open.
        showAlert(OTVStatusMessage(status));
        return;
    }
    // Names that are checked and found taken are refused. The panel stays open so the user can
    // choose another name.
    if (duplicate) {
        showAlert(BKLocalizedString("Type name could not be duplicated"));
        return;
    }
    done(kBKModalStop);
}

void BKTypeSettingsPanel::customSettingsReset()
{
    // Reset does nothing unless reset values were supplied.
    if (mResetInfo_)
        initUIControlsWithInfo(*mResetInfo_);
}

void BKTypeSettingsPanel::customSettingsCancel()
{
    done(kBKModalAbort);
}

// Esc and the close button go through the same cancel path and end with kBKModalAbort.
void BKTypeSettingsPanel::reject()
{
    customSettingsCancel();
}

void BKTypeSettingsPanel::chooseIcon()
{
    if (!iconChooser_)
        return;
    // An empty optional, meaning the chooser was dismissed, leaves the icon unchanged.
    if (const std::optional<int> number = iconChooser_(this, mIconNumber_))
        setIconNumber(*number);
}

// *status starts at OK. It stays OK when nothing is written, and otherwise takes the store's
// result.
std::shared_ptr<OTVType> BKStoreTypeFromPanel(BKTypeSettingsPanel& panel, QWidget* window,
                                              const std::shared_ptr<OTVType>& type, int operation, int* status,
                                              bool mayAdd)
{
    if (status)
        *status = kOTVStatusOK;
    int op = operation;
    const std::shared_ptr<OTVType> result = panel.runCustomSettingsPanelForWindow(window, type, &op);
    // Returns nothing when the panel was cancelled, or when the outcome is an add and the caller
    // does not allow adds.
    if (!result || (op != BKTypeSettingsPanel::kEditOperation && !mayAdd))
        return nullptr;
    OTVDataBase& store = panel.store();
    int written = kOTVStatusOK;
    std::shared_ptr<OTVType> stored = result;
    // When nothing changed, the original object is returned and the store is not written.
    if (type && op == BKTypeSettingsPanel::kEditOperation && result->isEqualToType(*type)) {
        stored = type;   // nothing changed: nothing to write
    } else if (type && op == BKTypeSettingsPanel::kEditOperation) {
        // The store's object is the one its records show: change it in place, and give it its
        // old values back when the write is refused.
        const OTVType before = *type;
        // The store's type keeps its own group whatever the result holds.
        const QString group = type->mSelectedGroupUID();
        *type = *result;
        type->setMSelectedGroupUID(group);
        written = store.updateType(type);
        if (written != kOTVStatusOK)
            *type = before;
        stored = type;
    } else {
        // A new type, including an edit that turned into one, is added as the result object
        // itself.
        written = store.addType(result);
    }
    if (status)
        *status = written;
    // On any refused write, the user sees the store's message, *status holds the same code, and
    // nothing is returned.
    if (written != kOTVStatusOK) {
        showAlert(OTVStatusMessage(written));
        return nullptr;
    }
    return stored;
}

BKIconSelectionPanel& BKTypeSettingsPanel::iconSelectionPanel()
{
    // Created on first use with this panel as its Qt parent, then reused for every later choice.
    if (!mIconSelectionPanel_)
        mIconSelectionPanel_ = new BKIconSelectionPanel(store_, this);
    return *mIconSelectionPanel_;
}

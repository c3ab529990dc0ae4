#include "BKConnectionDialog.h"

#include "BKDialogButtons.h"
#include "BKOstrelImage.h"
#include "Customization/BKScaledImageLabel.h"
#include "Customization/BKStepper.h"
#include "Platform/BKLocalization.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
// The picture's place: about as tall as the fields beside it.
constexpr QSize kOstrelImageSize(120, 144);
constexpr int kFieldCharacters = 30;

// A TCP port, 1 to 65535. The plain integer validator lets a number above its top through as
// "not finished yet"; no further digit can make such a number a port.
class PortValidator final : public QIntValidator {
public:
    explicit PortValidator(QObject* parent) : QIntValidator(kLowestPort, kHighestPort, parent) {}

    State validate(QString& input, int& position) const override
    {
        const State state = QIntValidator::validate(input, position);
        bool number = false;
        const int value = input.toInt(&number);
        return state == Intermediate && number && value > top() ? Invalid : state;
    }
};

} // namespace

BKConnectionDialog::BKConnectionDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(BKLocalizedString("Connect to Server"));
    setWindowModality(Qt::ApplicationModal);

    mServerField_ = new QLineEdit(this);
    mServerField_->setObjectName(QStringLiteral("serverField"));
    // Room for a host name at a glance; the fields below take the same width.
    mServerField_->setMinimumWidth(mServerField_->fontMetrics().averageCharWidth() * kFieldCharacters);
    mPortField_ = new QLineEdit(this);
    mPortField_->setObjectName(QStringLiteral("portField"));
    mPortField_->setValidator(new PortValidator(mPortField_));
    mPortStepper_ = new BKStepper(this);
    mPortStepper_->setObjectName(QStringLiteral("portStepper"));
    mPortStepper_->setRange(kLowestPort, kHighestPort);
    mPortStepper_->setAccessibleName(BKLocalizedString("Port"));
    // Typed ports go into the field; the stepper is for the mouse and stays out of the Tab order.
    mPortStepper_->setFocusPolicy(Qt::NoFocus);
    connect(mPortField_, &QLineEdit::textChanged, this, &BKConnectionDialog::portTextChanged);
    connect(mPortStepper_, &QSpinBox::valueChanged, this,
            [this](int port) { mPortField_->setText(QString::number(port)); });
    mUserField_ = new QLineEdit(this);
    mUserField_->setObjectName(QStringLiteral("userField"));
    mPasswordField_ = new QLineEdit(this);
    mPasswordField_->setObjectName(QStringLiteral("passwordField"));
    mPasswordField_->setEchoMode(QLineEdit::Password);
    mMasterPasswordField_ = new QLineEdit(this);
    mMasterPasswordField_->setObjectName(QStringLiteral("masterPasswordField"));
    mMasterPasswordField_->setEchoMode(QLineEdit::Password);

    auto* port = new QHBoxLayout;
    port->setSpacing(2);
    port->addWidget(mPortField_);
    port->addWidget(mPortStepper_);
    auto* form = new QFormLayout;
    form->addRow(BKLocalizedString("Server:"), mServerField_);
    form->addRow(BKLocalizedString("Port:"), port);
    if (auto* portLabel = qobject_cast<QLabel*>(form->labelForField(port)))
        portLabel->setBuddy(mPortField_);   // the label names the field, as on the other rows
    form->addRow(BKLocalizedString("User name:"), mUserField_);
    form->addRow(BKLocalizedString("Password:"), mPasswordField_);
    form->addRow(BKLocalizedString("Master password:"), mMasterPasswordField_);

    mSpinner_ = new QProgressBar(this);
    mSpinner_->setRange(0, 0);   // busy: animates as long as the event loop runs
    mSpinner_->setTextVisible(false);
    QSizePolicy keepPlace = mSpinner_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);   // the dialog keeps its size as the spinner comes and goes
    mSpinner_->setSizePolicy(keepPlace);
    mSpinner_->setVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    mConnectButton_ = buttons->addButton(BKLocalizedString("Connect"), QDialogButtonBox::AcceptRole);
    mConnectButton_->setDefault(true);
    mCancelButton_ = buttons->addButton(BKLocalizedString("Cancel"), QDialogButtonBox::RejectRole);
    connect(mConnectButton_, &QPushButton::clicked, this, &BKConnectionDialog::connectRequested);
    connect(mCancelButton_, &QPushButton::clicked, this, &BKConnectionDialog::cancelRequested);

    mOstrelImage_ = new BKScaledImageLabel(kOstrelImageSize, this);
    mOstrelImage_->setObjectName(QStringLiteral("ostrelImage"));
    mOstrelImage_->setImage(BKOstrelImage());
    auto* pictureAndFields = new QHBoxLayout;
    pictureAndFields->setSpacing(16);
    pictureAndFields->addWidget(mOstrelImage_);
    pictureAndFields->addLayout(form, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictureAndFields);
    layout->addWidget(mSpinner_);
    layout->addWidget(buttons);
    BKFitDialogToContents(this);
}

QSpinBox* BKConnectionDialog::portStepper() const
{
    return mPortStepper_;
}

QLabel* BKConnectionDialog::ostrelImage() const
{
    return mOstrelImage_;
}

void BKConnectionDialog::portTextChanged(const QString& text)
{
    // A number takes the stepper there (a number beyond the ports to the nearest end); blank or
    // other text leaves the stepper where it was. The field keeps the text as typed.
    bool number = false;
    const int port = text.trimmed().toInt(&number);
    if (!number)
        return;
    const QSignalBlocker quiet(mPortStepper_);
    mPortStepper_->setValue(port);
}

void BKConnectionDialog::setConnecting(bool connecting)
{
    mConnecting_ = connecting;
    for (QLineEdit* field : {mPasswordField_, mMasterPasswordField_})
        field->setReadOnly(connecting);
    mUserField_->setReadOnly(connecting || !mUserNameEditable_);
    updateServerFieldsLock();
    mConnectButton_->setEnabled(!connecting);
    mCancelButton_->setEnabled(!connecting);
    mSpinner_->setVisible(connecting);
}

void BKConnectionDialog::setUserNameEditable(bool editable)
{
    mUserNameEditable_ = editable;
    mUserField_->setReadOnly(mConnecting_ || !editable);
    mUserField_->setEnabled(true);
}

void BKConnectionDialog::setServerEditable(bool editable)
{
    mServerEditable_ = editable;
    updateServerFieldsLock();
}

void BKConnectionDialog::updateServerFieldsLock()
{
    const bool locked = mConnecting_ || !mServerEditable_;
    mServerField_->setReadOnly(locked);
    mPortField_->setReadOnly(locked);
    // A locked port cannot be stepped either.
    mPortStepper_->setEnabled(!locked);
}

void BKConnectionDialog::finish(int result)
{
    mFinishing_ = true;
    done(result);
    mFinishing_ = false;
}

void BKConnectionDialog::reject()
{
    // Escape: a running attempt must end first (its worker reports to this dialog).
    if (!mConnecting_)
        emit cancelRequested();
}

void BKConnectionDialog::closeEvent(QCloseEvent* event)
{
    if (mFinishing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    if (!mConnecting_)
        emit cancelRequested();
}

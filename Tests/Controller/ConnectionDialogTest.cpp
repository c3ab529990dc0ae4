// The connection dialog without a vault server: the checks of the fields, the address chosen
// for a server name, and the alerts of a failed attempt.
#include "ControllerTestSupport.h"

#include "Controller/BKConnectionDialog.h"
#include "Controller/BKController.h"
#include "Controller/BKOstrelImage.h"
#include "Model/Database_Engine/OTVDataBase.h"
#include "Platform/BKUserDefaults.h"
#include "Support/TemporarySettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTcpServer>
#include <QtTest>

class ConnectionDialogTest : public ControllerSessionTest {
    Q_OBJECT

private slots:
    void init()
    {
        startSession();
        // The resolver is swapped for a fake that records each name asked for and answers from
        // hosts_, giving an empty list for a name it does not hold, so the tests decide what every
        // lookup finds.
        controller_->setHostResolver([this](const QString& name) {
            resolved_.append(name);
            return hosts_.value(name);
        });
        // QtTest runs all test functions on one object, so the table and the record of lookups are
        // emptied here; otherwise names from an earlier test would still resolve or still count as
        // looked up.
        hosts_.clear();
        resolved_.clear();
    }

    void cleanup()
    {
        endSession();
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("lookedUp");
        QTest::newRow("empty host") << "" << "root" << "3306" << "Server Host Name cannot be blank." << QStringList();
        QTest::newRow("spaces and tabs") << " \t  " << "root" << "3306" << "Server Host Name cannot be blank."
                                         << QStringList();
        // A line break is text: the name is looked up and found nowhere. A name found nowhere
        // is told as a server that does not answer is (the same title).
        const QString unreachable = QStringLiteral("Connection Failed! | Invalid server detials. | OK");
        QTest::newRow("line break") << "\n" << "root" << "3306" << unreachable << QStringList{"\n"};
        QTest::newRow("unknown name") << "nowhere.invalid" << "root" << "3306" << unreachable
                                      << QStringList{"nowhere.invalid"};
        QTest::newRow("not an address") << "10.0.0" << "root" << "3306" << unreachable << QStringList{"10.0.0"};
        const QString badPort = QStringLiteral("The port must be a number from 1 to 65535.");
        QTest::newRow("port too big") << "10.0.0.5" << "root" << "99999" << badPort << QStringList();
        QTest::newRow("port 0") << "10.0.0.5" << "root" << "0" << badPort << QStringList();
        // The host here is a name, so it is looked up first and then the port fails; the lookedUp
        // column shows that the name lookup comes before the port and user checks.
        QTest::newRow("port not a number") << "db.example" << "root" << "33a" << badPort
                                           << QStringList{"db.example"};
        QTest::newRow("blank user") << "10.0.0.5" << " \t" << "3306" << "Username cannot be blank." << QStringList();
        QTest::newRow("blank user, named host") << "db.example" << "" << "3306" << "Username cannot be blank."
                                                << QStringList{"db.example"};
        QTest::newRow("blank port") << "10.0.0.5" << "root" << "" << "Port field cannot be blank." << QStringList();
    }

    // Every failed check shows its alert and leaves the dialog editable; nothing is stored and
    // no attempt starts.
    void fieldChecks()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QFETCH(QStringList, lookedUp);
        // db.example resolves for every row, so rows that use it fail on their user or port rather
        // than as an unknown server.
        hosts_.insert(QStringLiteral("db.example"), {QStringLiteral("10.1.1.1")});
        BKConnectionDialog* dialog = controller_->connectionDialog();
        dialog->serverField()->setText(host);
        dialog->userField()->setText(user);
        dialog->portField()->setText(port);

        controller_->connectToMySqlServer();

        // A message that already holds " | " is a complete alert line (title, text, button). Any
        // other message is wrapped in the application's generic alert title and an OK button, so
        // the data rows only give the text.
        QCOMPARE(alertLines(*alerts_), QStringList{message.contains(QLatin1String(" | "))
                                                       ? message
                                                       : "Ostrevin Darovazivu Alert! | " + message + " | OK"});
        // Comparing the whole list also checks that the name was asked for exactly once and that
        // nothing else was.
        QCOMPARE(resolved_, lookedUp);
        QVERIFY(!dialog->isConnecting());
        QVERIFY(!controller_->isStoreWorkerRunning());
        QVERIFY(!dialog->spinner()->isVisible());
        QVERIFY(!dialog->serverField()->isReadOnly());
        QVERIFY(dialog->connectButton()->isEnabled());
        BKUserDefaults& defaults = BKUserDefaults::standardUserDefaults();
        // A failed check writes none of these defaults, including the master password key, which
        // the successful path also leaves unwritten.
        for (const QString& key : {kServerHostName, kUsername, kPortNumber, kMasterPasswordDefaultsKey})
            QVERIFY2(!defaults.hasKey(key), qPrintable(key));
    }

    // A server name is looked up by the system without blocking: Connect returns at once with
    // the dialog locked and its spinner on, and the attempt follows the answer.
    void theSystemLookupDoesNotBlock()
    {
        // An empty resolver removes the fake set in init, so the name goes to the system lookup,
        // which must not hold up the click.
        controller_->setHostResolver({});
        QTcpServer probe;
        // Listening on port 0 of localhost gets a free port from the system. Closing the server
        // leaves a port number where nothing listens, so the attempt fails quickly instead of
        // reaching a real service.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString closedPort = QString::number(probe.serverPort());
        probe.close();
        BKConnectionDialog* dialog = controller_->connectionDialog();
        dialog->show();
        dialog->serverField()->setText(QStringLiteral("localhost"));
        dialog->portField()->setText(closedPort);
        dialog->userField()->setText(QStringLiteral("root"));

        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        // These checks run right after the click returns, so they show that the lock and the
        // spinner come before the lookup has answered.
        QVERIFY(dialog->isConnecting());
        QVERIFY(dialog->spinner()->isVisible());
        QVERIFY(!dialog->connectButton()->isEnabled());
        QVERIFY(dialog->serverField()->isReadOnly());
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);   // a second press is ignored
        QTRY_VERIFY_WITH_TIMEOUT(!alerts_->alerts.isEmpty() && !dialog->isConnecting(), 20000);

        QCOMPARE(alertLines(*alerts_), QStringList{"Connection Failed! | Invalid server detials. | OK"});
        // The stored error code is the unreachable status, the same as for a name that is found
        // nowhere, which is why both show the same alert.
        QCOMPARE(store_->connectionErrorCode(), int(kOTVStatusServerUnreachable));
        QVERIFY(dialog->connectButton()->isEnabled());
        QVERIFY(!controller_->isStoreWorkerRunning());
    }

    // Typing cannot make a port beyond 65535 (the field refuses the key).
    void thePortFieldRefusesWhatNoPortIs()
    {
        QLineEdit* port = controller_->connectionDialog()->portField();
        port->clear();
        QTest::keyClicks(port, QStringLiteral("99999"));
        // 9999 is still a possible port, so four keys are taken; a fifth 9 would give 99999, above
        // 65535, so that key is refused.
        QCOMPARE(port->text(), QStringLiteral("9999"));
    }

    void theStepperFollowsThePortField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("stepper");
        QTest::newRow("typed port") << "5432" << true << 5432;
        // A typed 0 is not a port, so the stepper takes the nearest one, 1.
        QTest::newRow("typed 0") << "0" << true << 1;
        // An empty field has no number, so the stepper keeps the 3306 set at the start of the
        // test.
        QTest::newRow("cleared") << "" << true << 3306;
        QTest::newRow("stored port") << "8080" << false << 8080;
        // Blanks around the number are ignored when it is read, giving 8080.
        QTest::newRow("stored with blanks") << " 8080 " << false << 8080;
        // setText bypasses what typing refuses, so 99999 can reach the field; the stepper stops at
        // the highest port, 65535.
        QTest::newRow("stored beyond the ports") << "99999" << false << 65535;
        QTest::newRow("stored text") << "33a" << false << 3306;
    }

    // The field is what counts: the stepper takes its number as it changes (nearest port when
    // beyond them, unchanged when there is no number) and leaves the text as it stands.
    void theStepperFollowsThePortField()
    {
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(int, stepper);
        BKConnectionDialog* dialog = controller_->connectionDialog();
        QLineEdit* port = dialog->portField();
        // Starting every row from 3306 gives a known stepper value for the rows where the stepper
        // must stay unchanged.
        port->setText(QStringLiteral("3306"));
        QCOMPARE(dialog->portStepper()->value(), 3306);

        // Typing goes through the field's key filter, while setText puts in text that typing could
        // not produce, as a stored default could.
        if (typed) {
            port->clear();
            QTest::keyClicks(port, text);
        } else {
            port->setText(text);
        }

        QCOMPARE(dialog->portStepper()->value(), stepper);
        // Clamping the stepper never rewrites the field, so a text such as 99999 stays for the
        // field checks to report.
        QCOMPARE(port->text(), text);
    }

    // Clicking the stepper's arrows writes its number into the field, within the ports.
    void steppingSetsThePortField()
    {
        BKConnectionDialog* dialog = controller_->connectionDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QLineEdit* port = dialog->portField();
        port->setText(QStringLiteral("3306"));

        // The arrows are clicked with the mouse rather than by calling stepUp, so the test covers
        // the stepper's real mouse handling.
        clickArrow(dialog->portStepper(), QStyle::SC_SpinBoxUp);
        QCOMPARE(port->text(), QStringLiteral("3307"));
        clickArrow(dialog->portStepper(), QStyle::SC_SpinBoxDown);
        clickArrow(dialog->portStepper(), QStyle::SC_SpinBoxDown);
        // From 3307, two steps down give 3305.
        QCOMPARE(port->text(), QStringLiteral("3305"));

        port->clear();
        // 65535 is typed rather than set, so the stepper takes its value through the same path as
        // a user's typing before the up arrow is tried at the top.
        QTest::keyClicks(port, QStringLiteral("65535"));
        clickArrow(dialog->portStepper(), QStyle::SC_SpinBoxUp);
        QCOMPARE(port->text(), QStringLiteral("65535"));
        port->setText(QStringLiteral("1"));
        clickArrow(dialog->portStepper(), QStyle::SC_SpinBoxDown);
        QCOMPARE(port->text(), QStringLiteral("1"));
    }

    // While the port cannot be edited it cannot be stepped either.
    void aLockedPortCannotBeStepped()
    {
        BKConnectionDialog* dialog = controller_->connectionDialog();
        QVERIFY(dialog->portStepper()->isEnabled());
        // The stepper is enabled only when the server is editable and no attempt is running.
        dialog->setServerEditable(false);
        QVERIFY(!dialog->portStepper()->isEnabled());
        dialog->setConnecting(true);
        // Making the server editable again during an attempt must not free the stepper; it comes
        // back only when connecting ends as well.
        dialog->setServerEditable(true);
        QVERIFY(!dialog->portStepper()->isEnabled());
        dialog->setConnecting(false);
        QVERIFY(dialog->portStepper()->isEnabled());
    }

    // The application's picture fills as much of its place as it can in its own proportions:
    // in the dialog as shown, and in a place smaller or larger than that.
    void thePictureFitsItsPlace()
    {
        BKConnectionDialog* dialog = controller_->connectionDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QLabel* picture = dialog->ostrelImage();
        QVERIFY(picture->isVisible());
        QVERIFY2(picture->height() >= 96, qPrintable(QString::number(picture->height())));
        verifyFits(picture);

        for (const QSize place : {QSize(30, 90), QSize(90, 30), QSize(600, 400), QSize(300, 900)}) {
            // A QVERIFY inside verifyFits returns only from that helper, so the loop stops here
            // after the first failed place instead of piling up failures.
            if (QTest::currentTestFailed())
                return;
            picture->resize(place);
            verifyFits(picture);
        }
    }

    void theRefusedTextIsSelectedForRetyping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::newRow("11 refused") << 11 << "passwordField";
        QTest::newRow("4 master password") << 4 << "masterPasswordField";
    }

    // After a refused attempt the refused text is selected and has the focus, so that typing
    // replaces it.
    void theRefusedTextIsSelectedForRetyping()
    {
        QFETCH(int, status);
        QFETCH(QString, field);
        BKConnectionDialog* dialog = controller_->connectionDialog();
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->passwordField()->setText(QStringLiteral("wrong"));
        dialog->masterPasswordField()->setText(QStringLiteral("wrong"));
        // The dialog is put into the connecting state as if an attempt were running, so that
        // connectionISComplete handles the status as the end of a real attempt.
        dialog->setConnecting(true);
        store_->setStatus(status);
        controller_->connectionISComplete();
        // The field is found by its object name, so the names in the data rows must match the
        // dialog's object names.
        QLineEdit* retype = dialog->findChild<QLineEdit*>(field);
        QTRY_VERIFY(retype->hasFocus());
        QCOMPARE(retype->selectedText(), QStringLiteral("wrong"));
    }

    void addressForHostName_data()
    {
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("address");
        QTest::newRow("nothing") << QStringList() << QString();
        QTest::newRow("one IPv4") << QStringList{"192.168.1.4"} << "192.168.1.4";
        // An IPv4 address is chosen over an IPv6 one whatever their order.
        QTest::newRow("IPv6 listed last") << QStringList{"127.0.0.1", "::1"} << "127.0.0.1";
        QTest::newRow("last IPv4 of several") << QStringList{"10.0.0.1", "fe80::1", "10.0.0.2", "::1"} << "10.0.0.2";
        // An IPv6 address is only used when no IPv4 address is found, and it comes back in
        // brackets.
        QTest::newRow("IPv6 only") << QStringList{"::1"} << "[::1]";
    }

    void addressForHostName()
    {
        QFETCH(QStringList, found);
        QFETCH(QString, address);
        hosts_.insert(QStringLiteral("db"), found);
        const QString chosen = controller_->addressForHostName(QStringLiteral("db"));
        QCOMPARE(chosen, address);
        QCOMPARE(chosen.isNull(), address.isNull());
    }

    void isStringAnEmptySet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces and tabs") << " \t \t" << true;
        // A no-break space counts as blank, like spaces and tabs.
        QTest::newRow("no-break space") << QString(QChar(0x00A0)) << true;
        // Line feed and carriage return are not blank, so a host made of them passes the blank
        // check and is looked up.
        QTest::newRow("line feed") << "\n" << false;
        QTest::newRow("return inside spaces") << "  \r  " << false;
        QTest::newRow("text inside spaces") << "  a\t" << false;
    }

    void isStringAnEmptySet()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(BKController::isStringAnEmptySet(text), blank);
    }

    // A port where nothing listens: the attempt runs on a worker behind the locked dialog,
    // then its status comes back as the alert and the dialog is editable again. The typed
    // name is stored as the default, the looked-up address is what was connected to.
    void closedPortIsReportedAndTheDialogStaysEditable()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString closedPort = QString::number(probe.serverPort());
        probe.close();
        // The name resolves to an IPv6 and an IPv4 address; by the rule in addressForHostName the
        // attempt uses 127.0.0.1.
        hosts_.insert(QStringLiteral("vault.local"), {QStringLiteral("::1"), QStringLiteral("127.0.0.1")});
        BKConnectionDialog* dialog = controller_->connectionDialog();
        dialog->show();
        dialog->serverField()->setText(QStringLiteral("vault.local"));
        dialog->portField()->setText(closedPort);
        dialog->userField()->setText(QStringLiteral("root"));
        dialog->masterPasswordField()->setText(QStringLiteral("secret"));

        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        QVERIFY(dialog->isConnecting());
        QVERIFY(dialog->userField()->isReadOnly());
        QVERIFY(!dialog->connectButton()->isEnabled());
        // The store worker is checked while the attempt is running, so the attempt is shown to run
        // off the main thread and not inside the click.
        QVERIFY(controller_->isStoreWorkerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isConnecting(), 20000);

        QCOMPARE(alertLines(*alerts_), QStringList{"Connection Failed! | Invalid server detials. | OK"});
        QCOMPARE(store_->connectionErrorCode(), int(kOTVStatusServerUnreachable));
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->serverField()->isReadOnly());
        QVERIFY(!dialog->userField()->isReadOnly());
        QVERIFY(dialog->connectButton()->isEnabled());
        QVERIFY(!controller_->isStoreWorkerRunning());
        BKUserDefaults& defaults = BKUserDefaults::standardUserDefaults();
        // The name as typed is stored, not the address it resolved to.
        QCOMPARE(defaults.stringForKey(kServerHostName), QStringLiteral("vault.local"));
        QCOMPARE(defaults.stringForKey(kPortNumber), closedPort);
        QCOMPARE(defaults.stringForKey(kUsername), QStringLiteral("root"));
        QVERIFY(!defaults.hasKey(kMasterPasswordDefaultsKey));
        QCOMPARE(store_->connectedServerAddress(), QStringLiteral("vault.local"));
    }

private:
    static void clickArrow(QSpinBox* stepper, QStyle::SubControl arrow)
    {
        // The option asks for both arrows and both step directions, so the style returns each
        // arrow's rectangle even when the value is at a limit, where an arrow could otherwise
        // count as disabled.
        QStyleOptionSpinBox option;
        option.initFrom(stepper);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect rect = stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, stepper);
        // An empty rectangle means the style drew no such arrow, and a click at its centre would
        // land on the wrong part.
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(stepper, Qt::LeftButton, {}, rect.center());
    }

    // The picture must fit inside the label's contents, fill it in at least one direction to
    // within a pixel, and keep the original proportions to within a pixel. For example, an image
    // twice as wide as it is high, placed in 90x30, must come out at about 60x30.
    static void verifyFits(const QLabel* picture)
    {
        const QImage original = BKOstrelImage();
        QVERIFY(!original.isNull());
        const QPixmap shown = picture->pixmap();
        QVERIFY(!shown.isNull());
        // Device-independent size compares with the widget's logical pixels, so a high-DPI
        // screen's scale factor does not break the comparison.
        const QSizeF size = shown.deviceIndependentSize();
        const QSize area = picture->contentsRect().size();
        const QString where = QStringLiteral("%1x%2 in %3x%4")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(area.width())
                                  .arg(area.height());
        QVERIFY2(size.width() <= area.width() && size.height() <= area.height(), qPrintable(where));
        // Only one direction has to be filled, because the other one is limited by the
        // proportions.
        QVERIFY2(size.width() >= area.width() - 1 || size.height() >= area.height() - 1, qPrintable(where));
        const qreal aspect = qreal(original.width()) / original.height();
        QVERIFY2(qAbs(size.width() - size.height() * aspect) <= 1.0, qPrintable(where));
    }

    QHash<QString, QStringList> hosts_;
    QStringList resolved_;
};

QTEST_MAIN(ConnectionDialogTest)
#include "ConnectionDialogTest.moc"

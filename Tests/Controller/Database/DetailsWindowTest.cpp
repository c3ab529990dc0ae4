// The record details window against a vault on the fixture's MariaDB: records of each kind of
// type are added through it, then edited, duplicated and deleted through the details pane that
// calls it, and what the server holds afterwards is read back by a second client. Cancelling at
// any step, Esc and the window manager's close change nothing; values too long for their column,
// attachments over the size limit and links to them are refused, a long attachment name leaves the
// window on the screen; a second Duplicate press stores at once; imported icons reach the icon
// grid and the store while the interface waits.
#include "Controller/BKController.h"
#include "Controller/BKDetailsWindowController.h"
#include "Controller/BKMainWindowViews.h"
#include "../ControllerTestSupport.h"

#include "Customization/BKDetailsView.h"
#include "Customization/BKDetailsViewDelegate.h"
#include "Customization/BKElidedLabel.h"
#include "Customization/BKImageMatrix.h"
#include "Model/BKGroup.h"
#include "Model/Database_Engine/OTVDataBase.h"
#include "Model/Database_Engine/VaultTestSupport.h"
#include "Model/OTVRecord.h"
#include "Model/OTVType.h"
#include "Model/OTVUser.h"
#include "Platform/BKNotificationCenter.h"
#include "Support/RecordingApplicationServices.h"
#include "Support/StoreConnectRequest.h"
#include "Support/TemporarySettings.h"
#include "Support/TestServer.h"

#include <cppconn/connection.h>
#include <cppconn/resultset.h>
#include <cppconn/statement.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kMasterPassword = QStringLiteral("Window vault 1");

// The pane's caller side: the selected record, and the delete that the record commands run.
class PaneCaller final : public BKDetailsViewDelegate {
public:
    // Holds references only, so the window and the store must outlive the caller. Each test builds
    // the caller as a local next to its pane, and the window and store it refers to are fixture
    // members that live longer.
    PaneCaller(BKDetailsWindowController& window, OTVDataBase& store) : window_(window), store_(store) {}
    // The pane asks the delegate for the selected record when a command runs. Tests assign
    // `selected` before each `editSelectedRecord`, looking it up again in the store so the pane
    // works on the store's current object.
    std::shared_ptr<OTVRecord> itemPropertiesForTableViewSelectedRow() const override { return selected; }
    // Grants every group, whatever group number the pane passes, so no test stops at a permission
    // check.
    bool checkForRecordPermissionForSelectedGroup(int) override { return true; }
    // Passes the pane's request straight to the real window, including the answer writer. It keeps
    // the window's answer and the operation the window leaves behind, so a test can read both
    // after the pane returns.
    std::shared_ptr<OTVRecord> orderFrontDetailsWindowWithInfo(const std::shared_ptr<OTVRecord>& info,
                                                               int* operation,
                                                               const BKDetailsAnswerWriter& write) override
    {
        answer = window_.orderFrontDetailsWindowWithInfo(info, operation, write);
        // Read only after the window has returned, because the window can rewrite the operation.
        // An Edit can come back as Duplicate or Delete, and the tests check `answeredOperation` to
        // tell these apart.
        answeredOperation = *operation;
        return answer;
    }
    void deleteRecordFromWindow(const std::shared_ptr<OTVRecord>& record) override
    {
        // The status is kept so a test can check the delete reached the store. It stays -1 when
        // the pane never asks for a delete, which is how the "No" answer is recognised.
        deleteStatus = store_.deleteRecord(record);
    }
    // The pane calls these after its commands; there is no table or menu to refresh here, so they
    // do nothing.
    void updateTables() override {}
    QMenu* extendMenu(QContextMenuEvent*, BKDetailsView*) override { return nullptr; }

    // Set by the test before each pane command; the answer and operation fields are filled in by
    // the window call.
    std::shared_ptr<OTVRecord> selected;
    std::shared_ptr<OTVRecord> answer;
    // -1 is a value no operation or status constant takes in these checks, so it marks "not called
    // yet".
    int answeredOperation = -1;
    int deleteStatus = -1;

private:
    BKDetailsWindowController& window_;
    OTVDataBase& store_;
};

// Reads the whole file, or returns an empty array when the file cannot be opened. Tests use it to
// compare stored attachment bytes with the file on disk.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One fixture serves every test. The vault, its group and its types are made once in
// `initTestCase`, while a new window is made in `init`. Records added by one test stay in the
// store for the next, so tests count rows before they act and compare relative to that count.
class DetailsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addEditDuplicateDeleteEachKind_data();
    void addEditDuplicateDeleteEachKind();
    void cancellingChangesNothing_data();
    void cancellingChangesNothing();
    void valueTooLongKeepsWhatWasTyped_data();
    void valueTooLongKeepsWhatWasTyped();
    void attachmentOverTheLimitIsRefused_data();
    void attachmentOverTheLimitIsRefused();
    void attachmentRemovalAsksFirst();
    void deleteAnsweredNoGoesBackToWhatWasTyped();
    void secondDuplicateStoresAtOnce();
    void failedDuplicateIsShownAndNotLogged();
    void notesAreCutAtTheLimit();
    void labelsMarksAndTypeChange();
    void datePickerReadsAndWritesTheField();
    void iconOfItsOwnCustomisesTheRecord();
    void generatorAndCustomizeReachTheirCells();
    void printingStoresNothing();
    void autoFillRunsTheWebLoginOfWhatIsShown();
    void theWindowKeepsItsWidthAcrossTypes();
    void aLongAttachmentNameKeepsTheWindowOnTheScreen();
    void importedIconsReachGridAndStoreBehindThePanel();

private:
    // Connects a client as the admin with the master password, then logs in. It is true only when
    // both steps return OK.
    bool openStore(OTVDataBase& store);
    // Builds a second, separate client so that reads reflect what the server holds, not the
    // fixture store's in-memory maps. It returns nullptr on any failure.
    std::unique_ptr<OTVDataBase> readBack();
    // Counts rows with a root connection straight to the schema, bypassing the store entirely.
    int rowCount(const QString& table, const QString& where = QString());
    // Opens the window modally on `record`, runs `script` once it shows, and returns the window's
    // answer.
    std::shared_ptr<OTVRecord> run(const std::shared_ptr<OTVRecord>& record, int* operation,
                                   std::function<void()> script);
    // Picks a type the way a user does, so the window's type-change handling runs.
    void chooseType(const QString& name);
    // Looks a record up by its field 1 in the fixture store.
    std::shared_ptr<OTVRecord> storedWithTitle(const QString& title);
    // Adds a record through the window and stores the answer, as the record commands do; returns
    // nullptr on any failure.
    std::shared_ptr<OTVRecord> addThroughWindow(const QString& title, const QString& typeName);
    // Writes a file of `size` bytes into the temporary directory and returns its path.
    QString fileOfSize(const QString& name, qint64 size, char fill = 'x');

    // Server connection details, read from the environment in `initTestCase`.
    TestServer server;
    RecordingApplicationServices services;
    // Collects every alert the window raises and supplies the queued answers to its questions.
    RecordingAlertPresenter alerts;
    // Keeps the run's settings apart from the user's own for the whole test run.
    std::unique_ptr<TemporarySettings> settings;
    // Holds every file the tests create. It is removed with the fixture, and files with the same
    // name are rewritten.
    QTemporaryDir files;
    // The vault every window works against. It is created once and kept across tests.
    std::unique_ptr<OTVDataBase> store;
    std::unique_ptr<BKDetailsWindowController> window;
    // The one group every test record is placed in.
    std::shared_ptr<BKGroup> banking;
    // The store's own type objects, keyed by type name. Comparisons such as `given->mType() ==
    // types["Test Card"]` compare pointers, so these must be the map's objects, not copies.
    QMap<QString, std::shared_ptr<OTVType>> types;

    // What the window's helpers answer.
    QStringList picked;
    // Returned by the password generator hook; an empty value stands for a cancelled generator.
    QString generated;
    // Returned by the custom settings panel hook; empty means the panel was cancelled.
    std::optional<OTVType> customAnswer;
    // Header titles the print hook was asked to print, in order.
    QList<QString> printedTitles;
};

bool DetailsWindowTest::openStore(OTVDataBase& client)
{
    // Unlike the first connect in `initTestCase`, which runs before the vault has a master
    // password, every later client connects with the master password.
    const OTVConnectRequest request = StoreConnectRequest(server, server.admin, kMasterPassword);
    // The second call only runs when the connection succeeded, so a failed connect never reaches
    // `initUserDetails`.
    return client.startConnectionToServer(request) == kOTVStatusOK &&
           client.initUserDetails(server.admin.user, server.admin.password) == kOTVStatusOK;
}

std::unique_ptr<OTVDataBase> DetailsWindowTest::readBack()
{
    // A fresh client shares no maps with the fixture store, so a value shows here only if it
    // reached the server.
    auto client = std::make_unique<OTVDataBase>();
    // Every failure, whether connecting, logging in or loading, ends as nullptr, so each caller's
    // `QVERIFY(reader)` reports it.
    if (!openStore(*client) || client->loadDataBase(false) != kOTVStatusOK)
        return nullptr;
    return client;
}

int DetailsWindowTest::rowCount(const QString& table, const QString& where)
{
    // Root reads the tables directly, so counts do not depend on what the store has loaded. A
    // missing connection returns -1, which makes the comparison fail instead of crashing.
    std::unique_ptr<sql::Connection> connection = server.connect(server.root);
    if (!connection)
        return -1;
    std::unique_ptr<sql::Statement> statement(connection->createStatement());
    // `where` is appended as given, and an empty one counts the whole table. For example, table
    // "RECORDTABLE" with where "WHERE RECORDID='x'" gives "SELECT COUNT(*) FROM
    // vivododadi.RECORDTABLE WHERE RECORDID='x'".
    const QString query = QStringLiteral("SELECT COUNT(*) FROM vivododadi.%1 %2").arg(table, where);
    std::unique_ptr<sql::ResultSet> result(statement->executeQuery(query.toStdString()));
    // COUNT(*) yields one row, so -1 here means the result set came back empty.
    return result->next() ? result->getInt(1) : -1;
}

void DetailsWindowTest::initTestCase()
{
    // Without server settings in the environment the whole test case stops here.
    QVERIFY(TestServer::fromEnvironment(&server));
    settings = std::make_unique<TemporarySettings>();
    // The schema is dropped first so that the store sees a new vault. Without this,
    // `isVirginLaunch` would find the vault a previous run left behind.
    server.execAsRoot(QStringLiteral("DROP DATABASE IF EXISTS vivododadi"));
    store = std::make_unique<OTVDataBase>();
    // This first connect has no master password, because the vault has none yet.
    QCOMPARE(store->startConnectionToServer(StoreConnectRequest(server, server.admin)), kOTVStatusOK);
    int status = -1;
    // Only a vault that has just been dropped passes this check.
    QVERIFY(store->isVirginLaunch(&status));
    // The master password is set before the login below, which needs the vault to have one.
    QCOMPARE(store->setMasterPassword(kMasterPassword), kOTVStatusOK);
    QCOMPARE(store->initUserDetails(server.admin.user, server.admin.password), kOTVStatusOK);
    // The logged-in admin gets preferences and a personal group before the vault is loaded.
    const std::shared_ptr<OTVUser> me = store->mCurrentUser();
    store->initUserPreferencesForUser(me->mUserID(), me->mUsername(), &status);
    store->addUserPersonalGroup(*me);
    // The load fills the store's maps, including the seeded web-login type looked up below by UID.
    QCOMPARE(store->loadDataBase(true), kOTVStatusOK);

    // The admin is the only member of this group, and there are no subgroups.
    banking = BKGroup::newGroup();
    banking->setMGroupName(QStringLiteral("Banking"));
    // The value 7 is the group's record-level permission setting, used as it stands.
    banking->setMRecordLevelPermissions(7);
    banking->setMUserMembersArray(QStringList{me->mUserID()});
    banking->setMSubGroupsUID(QStringList{});
    QCOMPARE(store->addGroup(banking), kOTVStatusOK);

    // One type to set up: its name, the UID of a seeded type to reuse (or null), its icon, its
    // mask and its labels in field order.
    struct TypeRow {
        const char* name;
        const char* uid;
        int icon;
        int mask;
        QStringList labels;
    };
    // The tests show bit n-1 of the mask marks field n. So 0x2 marks field 2, and 0x6|0x200 marks
    // fields 2, 3 and 10. Fields with empty labels show as "Field N". "Expiry Date" and "UPDATED
    // ON" get date buttons; "Dat e" does not.
    const TypeRow rows[] = {
        {"Web Login", "0000000000000012", 5, 0x2, {"Site", "Password", "User name"}},
        {"Test Card", nullptr, 6, 0x6 | 0x200, {"Bank", "Number", "PIN", "Expiry Date", "UPDATED ON"}},
        {"Test Memo", nullptr, 7, 0x0, {"Title", "", "Dat e"}},
    };
    for (const TypeRow& row : rows) {
        // The web-login type comes with a new vault: it is given the labels of this test.
        const std::shared_ptr<OTVType> seeded = row.uid ? store->mTypes().value(QLatin1String(row.uid)) : nullptr;
        // A copy of the seeded type keeps its UID, so `updateType` rewrites that type instead of
        // adding a second one.
        auto type = seeded ? OTVType::createCopyforType(*seeded) : OTVType::createType();
        type->setMTypeName(QLatin1String(row.name));
        type->setMTypeIconID(row.icon);
        type->setMTypeMask(row.mask);
        // Every field is set. Labels past the row's list are cleared, so Web Login's fields 4
        // onwards have no label.
        for (int field = 1; field <= kNoOfFields; ++field)
            type->setLabel(field, field <= row.labels.size() ? row.labels.at(field - 1) : QString());
        // The seeded type is updated in place; the others are added as new types.
        QCOMPARE(seeded ? store->updateType(type) : store->addType(type), kOTVStatusOK);
        // The entry is read back from the store's map by UID, so `types` holds the very objects
        // the window lists and records point to.
        types.insert(QLatin1String(row.name), store->mTypes().value(type->mTypeUID()));
    }
}

void DetailsWindowTest::init()
{
    // A new window for each test, so no state from a previous test leaks in. It works on the
    // fixture store.
    window = std::make_unique<BKDetailsWindowController>(store.get());
    // Each hook reads the fixture's fields when it is called, not when it is installed. A test
    // therefore sets `picked`, `generated` or `customAnswer` before triggering the window. The
    // file picker returns the whole list whatever kind of panel is asked for.
    window->setFilePicker([this](QWidget*, BKDetailsWindowController::OpenPanel) { return picked; });
    window->setPasswordGenerator([this](QWidget*) { return generated; });
    window->setCustomSettingsPanel(
        [this](QWidget*, const OTVType&, const OTVType&) { return customAnswer; });
    // Records the header title instead of printing, so a test can check what would have been
    // printed.
    window->setRecordPrinter([this](QWidget*, BKDetailsView& view) { printedTitles.append(view.headerTitle()); });
    // The web login does nothing by default; the AutoFill test installs its own hook or an empty
    // one.
    window->setWebLogin([](const OTVRecord&) {});
    // Alerts and queued answers from the previous test are dropped so that each test sees only its
    // own.
    alerts.alerts.clear();
    alerts.answers.clear();
    picked.clear();
    generated.clear();
    customAnswer.reset();
    printedTitles.clear();
}

void DetailsWindowTest::cleanup()
{
    // Only the window goes; the store, its records and its types stay for the next test.
    window.reset();
}

std::shared_ptr<OTVRecord> DetailsWindowTest::run(const std::shared_ptr<OTVRecord>& record, int* operation,
                                                  std::function<void()> script)
{
    // A check that failed inside the script leaves the window open: close it, or the test hangs.
    whenVisible(window.get(), [this, script = std::move(script)] {
        script();
        // A script that failed while the icon panel was open leaves that panel modal over the
        // window, so it is rejected first.
        if (window->iconSelectionPanel()->isVisible())
            window->iconSelectionPanel()->reject();
        // On success the script has already closed the window itself; only a failed check still
        // leaves it open.
        if (window->isVisible() && QTest::currentTestFailed())
            window->detailPanelCancel();
    });
    // The call returns only once the window has closed. The operation is passed through so the
    // caller can see whether the window changed it.
    return window->orderFrontDetailsWindowWithInfo(record, operation);
}

void DetailsWindowTest::chooseType(const QString& name)
{
    // `findText` returns -1 for a name that is not listed, and `setCurrentIndex(-1)` then leaves
    // the popup without a selection.
    const int index = window->typesPopup()->findText(name);
    window->typesPopup()->setCurrentIndex(index);
    // `setCurrentIndex` alone does not emit `activated`, which Qt emits only for user choices.
    // Emitting it runs the window's handling for a type the user picked.
    emit window->typesPopup()->activated(index);
}

std::shared_ptr<OTVRecord> DetailsWindowTest::storedWithTitle(const QString& title)
{
    // The first record whose field 1 matches is returned, or nullptr when none does. Tests give
    // each record a title of its own.
    for (const auto& record : store->mRecords())
        if (record->value(1) == title)
            return record;
    return nullptr;
}

// A record of `typeName` added through the window as the record commands do.
std::shared_ptr<OTVRecord> DetailsWindowTest::addThroughWindow(const QString& title, const QString& typeName)
{
    // A new record in the group and with no type, as the record commands create it.
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(typeName);
        window->valueField(1)->setText(title);
        // Field 2 gets a value derived from the title, so these records carry more than a title.
        window->valueField(2)->setText(QStringLiteral("second of ") + title);
        window->detailPanelOK();
    });
    // The window never stores an added record. The caller adds the answer, and any cancel,
    // operation change or store refusal gives nullptr.
    if (!answer || operation != kDetailsAdd || store->addRecord(answer) != kOTVStatusOK)
        return nullptr;
    return answer;
}

QString DetailsWindowTest::fileOfSize(const QString& name, qint64 size, char fill)
{
    // `WriteOnly` truncates, so asking again for a name rewrites that file at the new size. An
    // empty path is returned when the file cannot be opened.
    const QString path = files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // For example, `fileOfSize("statement.pdf", 70000, 's')` writes 70000 's' bytes.
    file.write(QByteArray(size, fill));
    return path;
}

// ---------------------------------------------------------------------------------------------

void DetailsWindowTest::addEditDuplicateDeleteEachKind_data()
{
    // Each row is one kind of record. It gives the type, whether labels are customised, whether
    // field 4 gets a date, the notes, and whether a file is attached.
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("customLabels");
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("attachment");
    QTest::newRow("web login, masked password") << "Web Login" << false << false << "" << false;
    QTest::newRow("card with a date field") << "Test Card" << false << true << "" << false;
    QTest::newRow("memo with labels of its own") << "Test Memo" << true << false << "" << false;
    QTest::newRow("card with notes and an attachment") << "Test Card" << false << false << "PIN at the branch\nline 2"
                                                       << true;
    // 4000 characters is the notes length kept whole; `notesAreCutAtTheLimit` shows 4001 is cut to
    // it.
    QTest::newRow("login with everything") << "Web Login" << true << false << QString(4000, QLatin1Char('n'))
                                           << true;
}

void DetailsWindowTest::addEditDuplicateDeleteEachKind()
{
    QFETCH(QString, typeName);
    QFETCH(bool, customLabels);
    QFETCH(bool, date);
    QFETCH(QString, notes);
    QFETCH(bool, attachment);
    // The title comes from the data tag, so each row's record and its copy are told apart from
    // other rows'.
    const QString title = QStringLiteral("%1 record").arg(QTest::currentDataTag());
    // Written for every row, but only attached when the row asks for an attachment.
    const QString attached = fileOfSize(QStringLiteral("statement.pdf"), 70000, 's');
    // The custom settings panel answers with a copy of the type with its own labels. Mask 0x10
    // marks field 5 alone by the bit rule above.
    if (customLabels) {
        OTVType own = *OTVType::createCopyforType(*types[typeName]);
        own.setLabel(2, QStringLiteral("Secret word"));
        own.setLabel(5, QStringLiteral("Renewal date"));
        own.setMTypeMask(0x10);
        customAnswer = own;
    }

    // Add, as the record commands do: a new record of the selected group and no type.
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(typeName);
        window->valueField(1)->setText(title);
        window->valueField(2)->setText(QStringLiteral("s3cret"));
        window->valueField(3)->setText(QStringLiteral("third"));
        // The panel hook returns `customAnswer`, set above, so the record becomes customised with
        // those labels.
        if (customLabels)
            window->displayCustomSettingsPanel();
        if (date) {
            // The picker opens on the typed "3/7/09". The date chosen in it, 4 October 2031, is
            // written back on dispose as "10/4/31", which `checkStored` expects.
            window->valueField(4)->setText(QStringLiteral("3/7/09"));
            window->displayDatePickerWindow(4);
            window->datePicker()->setSelectedDate(QDate(2031, 10, 4));
            window->disposeDatePicker();
        }
        // Most rows set empty notes, so the stored notes must come back empty too.
        window->notesView()->setPlainText(notes);
        if (attachment) {
            // The picker hook returns this path when `attachdetachFile` asks for a file.
            picked = {attached};
            window->attachdetachFile();
        }
        window->detailPanelOK();
    });
    QVERIFY(answer);
    QCOMPARE(operation, int(kDetailsAdd));
    QVERIFY(alerts.alerts.isEmpty());
    // The count is taken just before the add, because earlier tests have left records in the
    // table.
    const int records = rowCount(QStringLiteral("RECORDTABLE"));
    // The window has only returned the record; it is stored here as the record commands do.
    QCOMPARE(store->addRecord(answer), kOTVStatusOK);
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records + 1);
    const QString uid = answer->mRecordUID();

    // Reads the record through a second client and checks every value this row set. A failed
    // QVERIFY or QCOMPARE inside the lambda returns only from the lambda, which is why each call
    // is followed by a `currentTestFailed` check.
    const auto checkStored = [&](const QString& uidToRead, const QString& field1, const QString& field2) {
        std::unique_ptr<OTVDataBase> reader = readBack();
        QVERIFY(reader);
        const std::shared_ptr<OTVRecord> stored = reader->getRecordForUID(uidToRead);
        QVERIFY(stored);
        QCOMPARE(stored->value(1), field1);
        QCOMPARE(stored->value(2), field2);
        QCOMPARE(stored->value(3), QStringLiteral("third"));
        // A row without a date leaves field 4 empty.
        QCOMPARE(stored->value(4), date ? QStringLiteral("10/4/31") : QString(""));
        QCOMPARE(stored->mType()->mTypeUID(), types[typeName]->mTypeUID());
        QCOMPARE(stored->mGroup()->mGroupName(), QStringLiteral("Banking"));
        QCOMPARE(stored->mNotes(), notes);
        QCOMPARE(stored->mIsCustomized(), customLabels);
        if (customLabels) {
            QCOMPARE(stored->mRecordCustomType()->label(2), QStringLiteral("Secret word"));
            QCOMPARE(stored->mRecordCustomType()->mTypeMask(), std::optional<int>(0x10));
        }
        QCOMPARE(stored->mHasAttachment(), attachment);
        if (attachment) {
            QCOMPARE(stored->mAttachmentName(), QStringLiteral("statement.pdf"));
            int code = -1;
            // The stored attachment data must begin with the bytes of the file that was picked.
            QVERIFY(reader->extractAttachmentData(uidToRead, &code).value_or(QByteArray()).startsWith(bytesOf(attached)));
        }
    };
    checkStored(uid, title, QStringLiteral("s3cret"));
    // A broken stored record would make the edit, duplicate and delete stages meaningless, so the
    // test stops here.
    if (QTest::currentTestFailed())
        return;

    // Edit through the details pane: the record keeps its UID, labels and attachment.
    BKDetailsView pane;
    pane.setDataBase(store.get());
    PaneCaller caller(*window, *store);
    pane.setDelegate(&caller);
    // Taken from the store again, so the pane edits the store's object and not the test's answer.
    caller.selected = store->getRecordForUID(uid);
    whenVisible(window.get(), [&] {
        QCOMPARE(window->valueField(2)->text(), QStringLiteral("s3cret"));
        // Delete is offered while editing a stored record; in duplicate mode it is disabled, as
        // checked below.
        QVERIFY(window->deleteButton()->isEnabled());
        window->valueField(2)->setText(QStringLiteral("changed"));
        window->detailPanelOK();
    });
    // The pane opens the window as an Edit and, as the checks below show, stores the changed
    // record itself.
    pane.editSelectedRecord();
    QCOMPARE(caller.answeredOperation, int(kDetailsEdit));
    QCOMPARE(caller.answer->mRecordUID(), uid);
    QVERIFY(alerts.alerts.isEmpty());
    // An edit rewrites the record in place, so the row count is unchanged.
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records + 1);
    checkStored(uid, title, QStringLiteral("changed"));
    if (QTest::currentTestFailed())
        return;

    // Duplicate: the first press only marks the copy; OK stores it as a new record.
    caller.selected = store->getRecordForUID(uid);
    whenVisible(window.get(), [&] {
        // The press marks the shown record as a copy without storing it, and the operation becomes
        // Duplicate.
        window->duplicateItem();
        QVERIFY(!window->deleteButton()->isEnabled());
        window->detailPanelOK();
    });
    pane.editSelectedRecord();
    QCOMPARE(caller.answeredOperation, int(kDetailsDuplicate));
    const QString copyUID = caller.answer->mRecordUID();
    // The copy is a new record with a UID of its own.
    QVERIFY(copyUID != uid);
    QVERIFY(alerts.alerts.isEmpty());
    // Now two rows above the count before the add: the original and its copy.
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records + 2);
    // The copy's title is the original's with " Copy" appended, and it keeps the edited field 2.
    checkStored(copyUID, title + QStringLiteral(" Copy"), QStringLiteral("changed"));
    if (QTest::currentTestFailed())
        return;

    // Delete from the window, Yes to its question: the caller deletes the record; its copy stays.
    caller.selected = store->getRecordForUID(uid);
    // The queued answer is taken by the window's delete question. The alternate button is "Yes",
    // as `attachmentRemovalAsksFirst` checks.
    alerts.answers = {kBKAlertAlternateReturn};
    // Delete closes the window with no answer and the Delete operation; the pane then asks the
    // caller to delete the record.
    whenVisible(window.get(), [&] { window->deleteItem(); });
    pane.editSelectedRecord();
    QCOMPARE(caller.answeredOperation, int(kDetailsDelete));
    QVERIFY(!caller.answer);
    QCOMPARE(caller.deleteStatus, kOTVStatusOK);
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records + 1);
    // The original's row is gone from the server, not just from the store's map.
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE"), QStringLiteral("WHERE RECORDID='%1'").arg(uid)), 0);
    // Deleting the original leaves its copy stored unchanged.
    checkStored(copyUID, title + QStringLiteral(" Copy"), QStringLiteral("changed"));
}

// ---------------------------------------------------------------------------------------------

void DetailsWindowTest::cancellingChangesNothing_data()
{
    // Every row names the operation the window opens with, what was done before dismissing it, and
    // how it was dismissed.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("how");
    // The stages besides "values typed" are run only for Edit, where there is a stored record for
    // them to change.
    const QStringList stages = {"opened", "values typed", "Duplicate pressed", "file attached",
                                "attachment removed", "type changed", "labels customised"};
    // Three ways to dismiss times nine rows each (add, duplicate, and seven edit stages) gives 27
    // rows.
    for (const char* how : {"Cancel", "Esc", "close"}) {
        QTest::addRow("add, %s", how) << int(kDetailsAdd) << "values typed" << how;
        QTest::addRow("duplicate, %s", how) << int(kDetailsDuplicate) << "values typed" << how;
        for (const QString& stage : stages)
            QTest::addRow("edit, %s, %s", qPrintable(stage), how) << int(kDetailsEdit) << stage << how;
    }
}

void DetailsWindowTest::cancellingChangesNothing()
{
    QFETCH(int, operation);
    QFETCH(QString, stage);
    QFETCH(QString, how);
    // A customised record with an attachment, so that every stage has something to change.
    auto given = OTVRecord::createRecord();
    given->setMGroup(banking);
    given->setMType(types["Test Card"]);
    given->setValue(1, QStringLiteral("Cancel target"));
    given->setValue(2, QStringLiteral("1234"));
    OTVType own = *OTVType::createCopyforType(*types["Test Card"]);
    own.setLabel(1, QStringLiteral("Issuer"));
    given->setMRecordCustomType(own);
    given->setMIsCustomized(true);
    given->setMHasAttachment(true);
    given->setMAttachmentName(QStringLiteral("card.png"));
    given->setMAttachmentPath(fileOfSize(QStringLiteral("card.png"), 500));
    given->setMAttachmentState(kAttachmentStoreFile);
    // For Add the record is only a template and is never stored; the other operations open a
    // stored record.
    if (operation != kDetailsAdd)
        QCOMPARE(store->addRecord(given), kOTVStatusOK);
    // All four tables are counted before and after; a cancel must leave every one of them
    // unchanged, the event log included.
    const QString tables[] = {"RECORDTABLE", "ATTACHMENTTABLE", "CUSTOMTYPETABLE", "EVENTLOGGERTABLE"};
    QList<int> before;
    for (const QString& table : tables)
        before.append(rowCount(table));
    // The picker answer for the "file attached" stage, and the panel answer for the "labels
    // customised" stage.
    picked = {fileOfSize(QStringLiteral("other.txt"), 100)};
    customAnswer = own;

    // The window may rewrite the operation it was given, so a copy is passed and compared with the
    // row's value afterwards.
    int op = operation;
    const std::shared_ptr<OTVRecord> answer = run(given, &op, [&] {
        // Every stage starts from a typed title, so a cancel also has to drop typed values.
        window->valueField(1)->setText(QStringLiteral("typed"));
        if (stage == QLatin1String("Duplicate pressed")) {
            window->duplicateItem();
        } else if (stage == QLatin1String("file attached")) {
            // The single queued "Yes" is taken by the first call's removal question; the second
            // call then has no attachment and picks `other.txt`.
            alerts.answers = {kBKAlertAlternateReturn};
            window->attachdetachFile();   // removes the stored one (Yes)
            window->attachdetachFile();   // and picks another
        } else if (stage == QLatin1String("attachment removed")) {
            alerts.answers = {kBKAlertAlternateReturn};
            window->attachdetachFile();
        } else if (stage == QLatin1String("type changed")) {
            chooseType(QStringLiteral("Test Memo"));
        } else if (stage == QLatin1String("labels customised")) {
            window->displayCustomSettingsPanel();
        }
        // Cancel, the Escape key and closing the window must all end the same way.
        if (how == QLatin1String("Cancel"))
            window->detailPanelCancel();
        else if (how == QLatin1String("Esc"))
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
    });

    // No answer and an unchanged operation: the caller has nothing to store.
    QVERIFY(!answer);
    QCOMPARE(op, operation);
    QVERIFY(!window->isVisible());
    // The four indexes match the four tables counted above.
    for (int index = 0; index < 4; ++index)
        QCOMPARE(rowCount(tables[index]), before.at(index));
    // The given record, which the store's map shares, is as it was.
    QCOMPARE(given->value(1), QStringLiteral("Cancel target"));
    QVERIFY(given->mIsCustomized());
    QCOMPARE(given->mRecordCustomType()->label(1), QStringLiteral("Issuer"));
    QCOMPARE(given->mType(), types["Test Card"]);
    QVERIFY(given->mHasAttachment());
    // The stored record is deleted so later tests do not meet it.
    if (operation != kDetailsAdd)
        QCOMPARE(store->deleteRecord(given), kOTVStatusOK);
}

// ---------------------------------------------------------------------------------------------

void DetailsWindowTest::valueTooLongKeepsWhatWasTyped_data()
{
    // Each row gives a field, a value too long for it, and the label the alert must name.
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    // The memo's label 1 is "Title", so the alert is prefixed with it.
    QTest::newRow("a new record's 300-character title") << false << 1 << QString(300, QLatin1Char('L')) << "Title";
    // The character U+00E9 takes two bytes in UTF-8, so 121 of them make 242 bytes. The alert uses
    // "Field 2" because the memo's label 2 is empty.
    QTest::newRow("an edited record's 242 UTF-8 bytes") << true << 2 << QString(121, QChar(0xE9)) << "Field 2";
    // 241 ASCII characters are 241 bytes. Field 9 has no label in the memo, so "Field 9" is shown.
    QTest::newRow("a new record's 241 bytes in field 9") << false << 9 << QString(241, QLatin1Char('n')) << "Field 9";
}

// OK names the field the store would refuse and keeps the window open with everything typed;
// once the value is mended, OK stores all of it.
void DetailsWindowTest::valueTooLongKeepsWhatWasTyped()
{
    QFETCH(bool, editing);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, label);
    const QString title = QStringLiteral("Kept %1").arg(QTest::currentDataTag());
    // The edit rows need a stored record first, added through the window and stored by the test.
    const std::shared_ptr<OTVRecord> edited = editing ? addThroughWindow(title, QStringLiteral("Test Memo")) : nullptr;
    QVERIFY(!editing || edited);
    // Counted after that add, so the refused OK must leave this count as it is.
    const int records = rowCount(QStringLiteral("RECORDTABLE"));

    bool stayedOpen = false;
    const auto script = [&] {
        // A new record still needs its type and title; an edited one already has them.
        if (!editing) {
            chooseType(QStringLiteral("Test Memo"));
            window->valueField(1)->setText(title);
        }
        window->valueField(3)->setText(QStringLiteral("typed third"));
        window->notesView()->setPlainText(QStringLiteral("typed notes"));
        window->valueField(field)->setText(value);
        // This OK is refused: the window raises the alert and stays open.
        window->detailPanelOK();
        // Captured here because a failing comparison below leaves the script early.
        stayedOpen = window->isVisible();
        QCOMPARE(window->valueField(field)->text(), value);
        QCOMPARE(window->valueField(3)->text(), QStringLiteral("typed third"));
        QCOMPARE(window->notesView()->toPlainText(), QStringLiteral("typed notes"));
        // Focus is moved to the field that was refused.
        QCOMPARE(window->focusWidget(), window->valueField(field));
        // A refused OK stores nothing.
        QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records);
        // Field 1 goes back to the title so the record can be found by it after reading back. The
        // other fields become "mended".
        window->valueField(field)->setText(field == 1 ? title : QStringLiteral("mended"));
        // This OK is accepted and closes the window.
        window->detailPanelOK();
    };
    // These runs use `whenVisible` directly instead of `run`, so the same close-on-failure guard
    // is added here.
    const auto guarded = [&] {
        script();
        if (window->isVisible() && QTest::currentTestFailed())
            window->detailPanelCancel();
    };

    if (editing) {
        BKDetailsView pane;
        pane.setDataBase(store.get());
        PaneCaller caller(*window, *store);
        pane.setDelegate(&caller);
        caller.selected = edited;
        whenVisible(window.get(), guarded);
        // The pane stores the edited record itself once the window answers.
        pane.editSelectedRecord();
    } else {
        auto fresh = OTVRecord::createRecord();
        fresh->setMGroup(banking);
        int operation = kDetailsAdd;
        const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, script);
        QVERIFY(answer);
        // A new record is stored by the test, as the record commands do.
        QCOMPARE(store->addRecord(answer), kOTVStatusOK);
    }

    QVERIFY(stayedOpen);
    // Only one alert in all, even though OK was pressed twice. It is prefixed with the label of
    // the refused field.
    QCOMPARE(alerts.messages(),
             QStringList{label + QStringLiteral(": The value is too long or contains characters that cannot be stored.")});
    QCOMPARE(alerts.alerts.first().title, QStringLiteral("Ostrevin Darovazivu Alert!"));
    std::unique_ptr<OTVDataBase> reader = readBack();
    QVERIFY(reader);
    std::shared_ptr<OTVRecord> stored;
    // Read back through a second client; the last record with this title is the one checked.
    for (const auto& record : reader->mRecords())
        if (record->value(1) == title)
            stored = record;
    QVERIFY(stored);
    QCOMPARE(stored->value(3), QStringLiteral("typed third"));
    QCOMPARE(stored->mNotes(), QStringLiteral("typed notes"));
    // For field 1 the title match above already shows the mended value was stored.
    if (field != 1)
        QCOMPARE(stored->value(field), QStringLiteral("mended"));
}

// AutoFill runs the main window's web login on the record as the window shows it, typed values
// included, and stores nothing; without a web login to run, and for other types, it is hidden.
void DetailsWindowTest::autoFillRunsTheWebLoginOfWhatIsShown()
{
    // Counted first so the test can show that AutoFill stores nothing.
    const int records = rowCount(QStringLiteral("RECORDTABLE"));
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    // With an empty web-login hook there is nothing to run, so the button stays hidden even for
    // the web-login type.
    window->setWebLogin({});
    // This run is only cancelled, so `fresh` is unchanged and can be reused below.
    run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Web Login"));
        QVERIFY(window->autoFillButton()->isHidden());
        window->detailPanelCancel();
    });

    QStringList loggedIn;
    // Records fields 3 and 4 of the record the hook receives. These are the values typed in the
    // window, never stored anywhere.
    window->setWebLogin([&](const OTVRecord& record) { loggedIn << record.value(3) << record.value(4); });
    const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Test Memo"));
        // The memo type hides the button even though a web login is now installed.
        QVERIFY(window->autoFillButton()->isHidden());
        chooseType(QStringLiteral("Web Login"));
        QVERIFY(!window->autoFillButton()->isHidden());
        window->valueField(3)->setText(QStringLiteral("typed secret"));
        window->valueField(4)->setText(QStringLiteral("www.example.org"));
        // A real mouse click, so the button's own signal path runs.
        QTest::mouseClick(window->autoFillButton(), Qt::LeftButton);
        // AutoFill leaves the window open.
        QVERIFY(window->isVisible());
        window->detailPanelCancel();
    });
    QVERIFY(!answer);
    // The hook saw exactly the two typed values, in field order.
    QCOMPARE(loggedIn, (QStringList{"typed secret", "www.example.org"}));
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records);
}

// Labels and date buttons change with the type; the window's width does not.
void DetailsWindowTest::theWindowKeepsItsWidthAcrossTypes()
{
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    QList<int> widths;
    run(fresh, &operation, [&] {
        for (const char* type : {"Test Memo", "Test Card", "Web Login", "Test Memo"}) {
            chooseType(QLatin1String(type));
            // Layout requests are posted events; sending them now makes `sizeHint` reflect the new
            // type's labels and date buttons.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            widths.append(window->sizeHint().width());
        }
        window->detailPanelCancel();
    });
    // All four widths must equal the first, including the return to "Test Memo".
    QCOMPARE(widths, QList<int>(4, widths.first()));
}

// An attachment name as long as the vault stores shows cut in the middle, whole in its tooltip:
// the window stays within the screen with its OK and Cancel, and the next record's window is
// no wider than before.
void DetailsWindowTest::aLongAttachmentNameKeepsTheWindowOnTheScreen()
{
    const QRect screen = window->screen()->availableGeometry();
    // True only when the widget's whole rectangle, in global coordinates, lies inside the
    // available screen area.
    const auto onScreen = [&screen](const QWidget* widget) {
        return screen.contains(QRect(widget->mapToGlobal(QPoint()), widget->size()));
    };
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    int usualWidth = 0;
    // A plain Add window gives the usual width to compare against later.
    run(fresh, &operation, [&] {
        usualWidth = window->frameGeometry().width();
        window->detailPanelCancel();
    });
    QVERIFY(usualWidth > 0 && usualWidth <= screen.width());

    // 236 characters plus ".pdf" makes 240 ASCII bytes. The attachment test accepts a name of 240
    // bytes as stored.
    const QString name = QString(236, QLatin1Char('n')) + QStringLiteral(".pdf");
    // The file is only 30 bytes; only its name is long.
    picked = {fileOfSize(name, 30)};
    const std::shared_ptr<OTVRecord> added = run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Test Memo"));
        window->valueField(1)->setText(QStringLiteral("long attachment name"));
        window->attachdetachFile();
        window->detailPanelOK();
    });
    QVERIFY(added);
    // The window returns the record; the test stores it so the edit below opens a stored record.
    QCOMPARE(store->addRecord(added), kOTVStatusOK);
    const std::shared_ptr<OTVRecord> stored = storedWithTitle(QStringLiteral("long attachment name"));
    QVERIFY(stored);
    // The whole name was stored, with nothing cut.
    QCOMPARE(stored->mAttachmentName(), name);

    // The same variable is reused: this run opens the stored record as an Edit.
    operation = kDetailsEdit;
    int width = 0;
    bool buttonsOnScreen = false;
    QString text;
    QString tip;
    QString shown;
    // Everything is measured inside the script, while the window is still shown.
    run(stored, &operation, [&] {
        width = window->frameGeometry().width();
        buttonsOnScreen = onScreen(window->okButton()) && onScreen(window->cancelButton());
        text = window->attachmentNameField()->text();
        tip = window->attachmentNameField()->toolTip();
        // The text actually drawn, which may differ from the field's full text.
        shown = window->attachmentNameField()->shownText();
        window->detailPanelCancel();
    });
    QVERIFY2(width <= screen.width(), qPrintable(QStringLiteral("%1 wide on %2").arg(width).arg(screen.width())));
    QVERIFY(buttonsOnScreen);
    // The field still holds the whole name; only its drawing is shortened.
    QCOMPARE(text, name);
    QCOMPARE(tip, name);
    // Cut in the middle means it keeps the start and the ".pdf" ending, contains the ellipsis
    // character U+2026, and is shorter than the name.
    QVERIFY2(shown.startsWith(QStringLiteral("nnn")) && shown.endsWith(QStringLiteral(".pdf"))
                 && shown.contains(QChar(0x2026)) && shown.size() < name.size(),
             qPrintable(shown));

    operation = kDetailsAdd;
    int nextWidth = 0;
    run(fresh, &operation, [&] {
        nextWidth = window->frameGeometry().width();
        window->detailPanelCancel();
    });
    // The long name must not have widened the window for the next record.
    QVERIFY2(nextWidth <= usualWidth, qPrintable(QStringLiteral("%1 after %2").arg(nextWidth).arg(usualWidth)));
}

void DetailsWindowTest::attachmentOverTheLimitIsRefused_data()
{
    // Each row names which path to pick, whether the window accepts it, and the alert a refusal
    // raises.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("refusal");
    const QString size = QStringLiteral("The attachment size exceeds 1MB limit.");
    const QString name = QStringLiteral("The value is too long or contains characters that cannot be stored.");
    // One byte under 1048576 is accepted, while exactly 1048576 bytes is refused with the size
    // alert.
    QTest::newRow("1048575 bytes") << "below" << true << "";
    QTest::newRow("1048576 bytes") << "limit" << false << size;
    // The link's target is what is measured, not the link. A link to a file that is gone is also
    // refused with the size alert.
    QTest::newRow("a link to a 2 MB file") << "link" << false << size;
    QTest::newRow("a file that is gone") << "missing" << false << size;
    // The character U+4E2D takes three bytes in UTF-8, so 80 of them make 240 bytes and are
    // accepted. 81 of them make 243 bytes and are refused with the value alert.
    QTest::newRow("a name of 240 UTF-8 bytes") << "name240" << true << "";
    QTest::newRow("a name of 81 three-byte characters") << "name243" << false << name;
}

void DetailsWindowTest::attachmentOverTheLimitIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    QFETCH(QString, refusal);
    // 2 × 1048576 bytes, twice the size that is already refused.
    const QString big = fileOfSize(QStringLiteral("big.bin"), 2 * 1048576);
    const QString link = files.filePath(QStringLiteral("small-looking.pdf"));
    // `QFile::link` does not replace an existing link, and one row leaves the link behind for the
    // next, so it is removed first.
    QFile::remove(link);
    QVERIFY(QFile::link(big, link));
    // Every path is prepared for every row; only the one named by `kind` is picked.
    const QMap<QString, QString> paths = {
        {"below", fileOfSize(QStringLiteral("below.bin"), 1048575)},
        {"limit", fileOfSize(QStringLiteral("limit.bin"), 1048576)},
        {"link", link},
        {"missing", files.filePath(QStringLiteral("gone.bin"))},
        {"name240", fileOfSize(QString(80, QChar(0x4E2D)), 30)},
        {"name243", fileOfSize(QString(81, QChar(0x4E2D)), 30)},
    };
    picked = {paths.value(kind)};
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    const int attachments = rowCount(QStringLiteral("ATTACHMENTTABLE"));
    const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Test Memo"));
        window->valueField(1)->setText(QStringLiteral("attachment ") + kind);
        window->attachdetachFile();
        // The window shows the file's name only when it accepted the file; a refusal leaves the
        // name field empty.
        QCOMPARE(window->hasAttachment(), accepted);
        QCOMPARE(window->attachmentNameField()->text(), accepted ? QFileInfo(picked.first()).fileName() : QString());
        // OK still goes through after a refused file; the record simply has no attachment.
        window->detailPanelOK();
    });
    QVERIFY(answer);
    // A refused file leaves no attachment and an unchanged attachment state on the answer.
    if (!accepted) {
        QCOMPARE(alerts.messages(), QStringList({refusal}));
        // The refusal is a notice with a single "OK" button.
        QCOMPARE(alerts.alerts.first().defaultButton, QStringLiteral("OK"));
        QVERIFY(!answer->mHasAttachment());
        QCOMPARE(answer->mAttachmentState(), int(kAttachmentUnchanged));
        return;
    }
    QVERIFY(alerts.alerts.isEmpty());
    // An accepted file is only marked for storing; it reaches the server when the caller adds the
    // record.
    QCOMPARE(answer->mAttachmentState(), int(kAttachmentStoreFile));
    QCOMPARE(store->addRecord(answer), kOTVStatusOK);
    QCOMPARE(rowCount(QStringLiteral("ATTACHMENTTABLE")), attachments + 1);
    int code = -1;
    // The stored data must begin with the picked file's bytes.
    QVERIFY(store->extractAttachmentData(answer->mRecordUID(), &code)
                .value_or(QByteArray())
                .startsWith(bytesOf(picked.first())));
}

// Delete asks in the window: No returns to it with what was typed, and OK then stores that.
void DetailsWindowTest::deleteAnsweredNoGoesBackToWhatWasTyped()
{
    const std::shared_ptr<OTVRecord> given = addThroughWindow(QStringLiteral("Asked first"), QStringLiteral("Test Memo"));
    QVERIFY(given);
    const int records = rowCount(QStringLiteral("RECORDTABLE"));
    BKDetailsView pane;
    pane.setDataBase(store.get());
    PaneCaller caller(*window, *store);
    pane.setDelegate(&caller);
    caller.selected = given;
    // The default button of the delete question is "No", as checked below, so this answer declines
    // the delete.
    alerts.answers = {kBKAlertDefaultReturn};   // No
    bool keptOpen = false;
    whenVisible(window.get(), [&] {
        window->valueField(2)->setText(QStringLiteral("typed, then Delete"));
        window->deleteItem();
        // The window must still be open and still hold the typed value after the question.
        keptOpen = window->isVisible() && window->valueField(2)->text() == QLatin1String("typed, then Delete");
        // OK after the declined delete stores the typed value through the pane.
        window->detailPanelOK();
        // Closes the window if the OK above did not, so a failure cannot hang the test.
        if (window->isVisible())
            window->detailPanelCancel();
    });
    pane.editSelectedRecord();
    QVERIFY(keptOpen);
    QCOMPARE(alerts.messages(), QStringList{"Are you realy sure you want to delete the selected item(s)?"});
    QCOMPARE(alerts.alerts.first().defaultButton, QStringLiteral("No"));
    // A declined delete leaves the operation as Edit.
    QCOMPARE(caller.answeredOperation, int(kDetailsEdit));
    // Still -1: the pane never asked the caller for a delete.
    QCOMPARE(caller.deleteStatus, -1);
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records);
    std::unique_ptr<OTVDataBase> reader = readBack();
    QVERIFY(reader);
    // The value typed before Delete is what the server now holds.
    QCOMPARE(reader->getRecordForUID(given->mRecordUID())->value(2), QStringLiteral("typed, then Delete"));
}

void DetailsWindowTest::attachmentRemovalAsksFirst()
{
    // A stored memo with one stored attachment; every step below opens it again from this same
    // object.
    auto given = OTVRecord::createRecord();
    given->setMGroup(banking);
    given->setMType(types["Test Memo"]);
    given->setValue(1, QStringLiteral("Removal"));
    given->setMHasAttachment(true);
    given->setMAttachmentName(QStringLiteral("keep.txt"));
    given->setMAttachmentPath(fileOfSize(QStringLiteral("keep.txt"), 10));
    given->setMAttachmentState(kAttachmentStoreFile);
    QCOMPARE(store->addRecord(given), kOTVStatusOK);

    // "No" keeps it; "Yes" removes it in the window only; adding another file gives state 1.
    const QString another = fileOfSize(QStringLiteral("another.txt"), 20);
    struct Step {
        QList<int> answers;
        bool addAgain;
        bool has;
        int state;
    };
    // No keeps the attachment unchanged. Yes removes it from the answer only. Yes and then another
    // file gives an attachment to store again.
    for (const Step& step : {Step{{kBKAlertDefaultReturn}, false, true, kAttachmentUnchanged},
                             Step{{kBKAlertAlternateReturn}, false, false, kAttachmentRemoved},
                             Step{{kBKAlertAlternateReturn}, true, true, kAttachmentStoreFile}}) {
        alerts.alerts.clear();
        alerts.answers = step.answers;
        picked = {another};
        int operation = kDetailsEdit;
        // Each run returns an answer that the test never stores, so `given` and the server are the
        // same at the start of every step.
        const std::shared_ptr<OTVRecord> answer = run(given, &operation, [&] {
            QVERIFY(window->hasAttachment());
            // With an attachment present the button offers removal, so the first call asks the
            // removal question.
            QCOMPARE(window->attachmentButton()->toolTip(), QStringLiteral("Delete Attachment"));
            window->attachdetachFile();
            if (step.addAgain)
                window->attachdetachFile();
            window->detailPanelOK();
        });
        // `value(0)` gives an empty string rather than failing when no alert was raised.
        QCOMPARE(alerts.messages().value(0), QStringLiteral("Are you sure you want to delete attachment?"));
        QCOMPARE(alerts.alerts.first().defaultButton, QStringLiteral("No"));
        QCOMPARE(alerts.alerts.first().alternateButton, QStringLiteral("Yes"));
        QVERIFY(answer);
        QCOMPARE(answer->mHasAttachment(), step.has);
        QCOMPARE(answer->mAttachmentState(), step.state);
        // Every step answers with the same record, not a new one.
        QCOMPARE(answer->mRecordUID(), given->mRecordUID());
    }
    // Nothing was stored by the window itself.
    QCOMPARE(rowCount(QStringLiteral("ATTACHMENTTABLE"),
                      QStringLiteral("WHERE RECORDID='%1'").arg(given->mRecordUID())), 1);
}

// ---------------------------------------------------------------------------------------------

void DetailsWindowTest::secondDuplicateStoresAtOnce()
{
    // 4321 'd' bytes, so the copy's stored data can be compared with this file's contents.
    const QString file = fileOfSize(QStringLiteral("dup.bin"), 4321, 'd');
    auto given = OTVRecord::createRecord();
    given->setMGroup(banking);
    given->setMType(types["Test Card"]);
    given->setValue(1, QStringLiteral("Original"));
    // 4001 characters is one over the 4000 the window keeps, so the duplicate has to cut the
    // notes.
    given->setMNotes(QString(4001, QLatin1Char('q')));   // stored by the import path, say
    given->setMHasAttachment(true);
    given->setMAttachmentName(QStringLiteral("dup.bin"));
    given->setMAttachmentPath(file);
    given->setMAttachmentState(kAttachmentStoreFile);
    QCOMPARE(store->addRecord(given), kOTVStatusOK);
    // With the path cleared, the duplicate cannot read the file from disk; its data has to come
    // from the server.
    given->setMAttachmentPath(QString());   // as after a load: the file lives only on the server
    const int records = rowCount(QStringLiteral("RECORDTABLE"));
    // Duplicates are logged under this name; counting only these rows keeps other events out of
    // the check.
    const QString logged = QStringLiteral("WHERE NAME='Duplicate Record'");
    const int logs = rowCount(QStringLiteral("EVENTLOGGERTABLE"), logged);

    int operation = kDetailsEdit;
    const std::shared_ptr<OTVRecord> answer = run(given, &operation, [&] {
        // The first press only marks the shown record as a copy and appends " Copy" to its title.
        window->duplicateItem();
        // The first press stores nothing.
        QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records);
        QCOMPARE(window->valueField(1)->text(), QStringLiteral("Original Copy"));
        // The second press stores the copy marked before, then marks the shown record again, which
        // appends another " Copy".
        window->duplicateItem();
        QCOMPARE(window->valueField(1)->text(), QStringLiteral("Original Copy Copy"));
        QVERIFY(window->isDuplicateMode());
        QVERIFY(!window->deleteButton()->isEnabled());
        // Cancelling now drops only the second copy; the first has already been stored.
        window->detailPanelCancel();
    });
    QVERIFY(!answer);
    // The notes were cut to fit without any alert.
    QVERIFY(alerts.alerts.isEmpty());   // the notes were cut without an alert
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records + 1);
    // Exactly one logged duplicate, for the copy that was stored.
    QCOMPARE(rowCount(QStringLiteral("EVENTLOGGERTABLE"), logged), logs + 1);
    // Found in the fixture store's map, so the stored copy was also added to it.
    const std::shared_ptr<OTVRecord> copy = storedWithTitle(QStringLiteral("Original Copy"));
    QVERIFY(copy);
    // Cut from 4001 to 4000 characters.
    QCOMPARE(copy->mNotes().size(), 4000);
    // The copy's stored file is the original's, byte for byte.
    int code = -1;
    const QByteArray copied = store->extractAttachmentData(copy->mRecordUID(), &code).value_or(QByteArray());
    // Both reads come from the server, since neither record has a file path at this point.
    QCOMPARE(copied, store->extractAttachmentData(given->mRecordUID(), &code).value_or(QByteArray()));
    QVERIFY(copied.startsWith(bytesOf(file)));
    std::unique_ptr<OTVDataBase> reader = readBack();
    QVERIFY(reader);
    // The copy keeps the original's attachment name when read through a second client.
    QCOMPARE(reader->getRecordForUID(copy->mRecordUID())->mAttachmentName(), QStringLiteral("dup.bin"));
}

void DetailsWindowTest::failedDuplicateIsShownAndNotLogged()
{
    const std::shared_ptr<OTVRecord> record = addThroughWindow(QStringLiteral("Fails"), QStringLiteral("Test Memo"));
    QVERIFY(record);
    const int records = rowCount(QStringLiteral("RECORDTABLE"));
    const QString logged = QStringLiteral("WHERE NAME='Duplicate Record'");
    const int logs = rowCount(QStringLiteral("EVENTLOGGERTABLE"), logged);
    // The window opens as a Duplicate, so the first press stores at once and can fail.
    int operation = kDetailsDuplicate;
    const std::shared_ptr<OTVRecord> answer = run(record, &operation, [&] {
        // Too long for its column: nothing is stored, the user is told, and the window stays.
        window->valueField(3)->setText(QString(300, QLatin1Char('L')));
        window->duplicateItem();
        // The refused store leaves the window open for the value to be changed.
        QVERIFY(window->isVisible());
        window->detailPanelCancel();
    });
    QVERIFY(!answer);
    // The operation stays Duplicate even though nothing was stored.
    QCOMPARE(operation, int(kDetailsDuplicate));
    QCOMPARE(alerts.messages(),
             QStringList({"Dat e: The value is too long or contains characters that cannot be stored."}));
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records);
    // No duplicate was logged, because none was stored.
    QCOMPARE(rowCount(QStringLiteral("EVENTLOGGERTABLE"), logged), logs);
}

void DetailsWindowTest::notesAreCutAtTheLimit()
{
    const std::shared_ptr<OTVRecord> record = addThroughWindow(QStringLiteral("Notes"), QStringLiteral("Test Memo"));
    QVERIFY(record);
    int operation = kDetailsEdit;
    int oks = 0;
    const std::shared_ptr<OTVRecord> answer = run(record, &operation, [&] {
        // One character more than the window keeps.
        window->notesView()->setPlainText(QString(4001, QLatin1Char('n')));
        // This OK cuts the notes, raises the alert and keeps the window open instead of closing.
        window->detailPanelOK();
        // The counter shows the script ran past each OK. A failed check returns early and leaves
        // it below 2.
        ++oks;
        // Cut, told, and still open; the next OK goes through.
        QVERIFY(window->isVisible());
        QCOMPARE(window->notesView()->toPlainText().size(), 4000);
        window->detailPanelOK();
        ++oks;
    });
    QCOMPARE(oks, 2);
    // A single alert for the cut, even though OK was pressed twice.
    QCOMPARE(alerts.messages(), QStringList({"The Note Field was truncated to 4000 characters."}));
    QVERIFY(answer);
    // The answer carries the cut notes, the first 4000 characters.
    QCOMPARE(answer->mNotes(), QString(4000, QLatin1Char('n')));
}

// ---------------------------------------------------------------------------------------------

void DetailsWindowTest::labelsMarksAndTypeChange()
{
    auto given = OTVRecord::createRecord();
    given->setMGroup(banking);
    given->setMType(types["Test Card"]);
    given->setValue(1, QStringLiteral("Labels"));
    given->setValue(2, QStringLiteral("4111"));
    OTVType own = *OTVType::createCopyforType(*types["Test Card"]);
    own.setLabel(1, QStringLiteral("Issuer"));
    // By the mask rule, 0x1 marks field 1 alone, which replaces the type's own marks on fields 2,
    // 3 and 10.
    own.setMTypeMask(0x1);
    given->setMRecordCustomType(own);
    given->setMIsCustomized(true);

    int operation = kDetailsEdit;
    const std::shared_ptr<OTVRecord> answer = run(given, &operation, [&] {
        // The record's own labels and marks.
        QCOMPARE(window->labelCell(1)->text(), QStringLiteral("Issuer"));
        QCOMPARE(window->maskCell(1)->text(), QStringLiteral("*"));
        QCOMPARE(window->maskCell(2)->text(), QString());
        QVERIFY(window->autoFillButton()->isHidden());
        QCOMPARE(window->typesPopup()->currentText(), QStringLiteral("Test Card"));
        QCOMPARE(window->groupPopup()->currentText(), QStringLiteral("Banking"));

        // Another type chosen by the user: its labels, marks and date buttons; the values stay.
        chooseType(QStringLiteral("Web Login"));
        // Choosing another type drops the record's own labels in favour of the new type's.
        QCOMPARE(window->labelCell(1)->text(), QStringLiteral("Site"));
        // Web Login has no label for field 4, so its label cell reads "Field 4".
        QCOMPARE(window->labelCell(4)->text(), QStringLiteral("Field 4"));
        QCOMPARE(window->maskCell(1)->text(), QString());
        QCOMPARE(window->maskCell(2)->text(), QStringLiteral("*"));
        // Values typed in or given are kept across a type change.
        QCOMPARE(window->valueField(2)->text(), QStringLiteral("4111"));
        QVERIFY(!window->autoFillButton()->isHidden());

        // Going back to the record's original type shows that type's labels and marks; the
        // record's own customisation is not restored.
        chooseType(QStringLiteral("Test Card"));
        QVERIFY(window->autoFillButton()->isHidden());
        QCOMPARE(window->labelCell(1)->text(), QStringLiteral("Bank"));
        for (int field = 1; field <= kNoOfFields; ++field) {
            // Fields 2, 3 and 10 are the ones the card type's mask, 0x6|0x200, marks.
            const bool masked = field == 2 || field == 3 || field == 10;
            QCOMPARE(window->maskCell(field)->text(), masked ? QStringLiteral("*") : QString());
            const bool dated = field == 4 || field == 5;   // "Expiry Date", "UPDATED ON"
            QCOMPARE(!window->dateButton(field)->isHidden(), dated);
        }

        chooseType(QStringLiteral("Test Memo"));
        // "Dat e" is not treated as a date label, so field 3 of the memo has no date button.
        QVERIFY(window->dateButton(3)->isHidden());   // "Dat e"
        QCOMPARE(window->labelCell(2)->text(), QStringLiteral("Field 2"));
        window->detailPanelOK();
    });
    QVERIFY(answer);
    // The answer points to the store's own memo type object.
    QCOMPARE(answer->mType(), types["Test Memo"]);
    QVERIFY(!answer->mIsCustomized());
    // The type change removed the customisation from the answer.
    QVERIFY(!answer->mRecordCustomType());
    QCOMPARE(answer->value(2), QStringLiteral("4111"));
    // The given record keeps its own labels until the caller stores the answer.
    QVERIFY(given->mIsCustomized());
}

void DetailsWindowTest::datePickerReadsAndWritesTheField()
{
    auto given = OTVRecord::createRecord();
    given->setMGroup(banking);
    given->setMType(types["Test Card"]);
    given->setValue(4, QStringLiteral("3/7/09"));
    given->setValue(5, QStringLiteral("3/7/2009"));
    // A stored modification date with its own offset. 23:30 at -0500 is 04:30 on 6 March in UTC,
    // yet the window shows 5 March.
    given->setValue(10, QStringLiteral("2009-03-05 23:30:00 -0500"));
    int operation = kDetailsEdit;
    run(given, &operation, [&] {
        // The modification date as stored, in its own offset, with English month names.
        QCOMPARE(window->valueField(10)->text(), QStringLiteral("March 05,2009"));
        // The modification date is shown but cannot be typed into.
        QVERIFY(window->valueField(10)->isReadOnly());
        QCalendarWidget* picker = window->datePicker();
        QVERIFY(picker->isHidden());
        window->displayDatePickerWindow(4);
        QVERIFY(picker->isVisible());
        // "3/7/09" is read month first, with a two-digit year: 7 March 2009.
        QCOMPARE(picker->selectedDate(), QDate(2009, 3, 7));
        // A click outside the picker hides it; inside it does not.
        QVERIFY(!picker->geometry().contains(window->valueField(6)->geometry().center()));
        QTest::mouseClick(window->valueField(6), Qt::LeftButton);
        QVERIFY(picker->isHidden());
        // "3/7/2009", with a four-digit year, is read as the same date.
        window->displayDatePickerWindow(5);
        QCOMPARE(picker->selectedDate(), QDate(2009, 3, 7));
        // A point inside the picker does not dismiss it.
        window->removeDatePicker(picker->geometry().center());
        QVERIFY(picker->isVisible());
        picker->setSelectedDate(QDate(2030, 1, 2));
        window->disposeDatePicker();
        QVERIFY(picker->isHidden());
        // The chosen 2 January 2030 is written month first, without leading zeros and with a
        // two-digit year.
        QCOMPARE(window->valueField(5)->text(), QStringLiteral("1/2/30"));
        window->valueField(4)->setText(QStringLiteral("abc"));
        window->displayDatePickerWindow(4);
        // Text that cannot be read as a date opens the picker on today.
        QCOMPARE(picker->selectedDate(), QDate::currentDate());
        // A key typed elsewhere closes it; keys typed into it do not.
        QTest::keyClick(picker, Qt::Key_Right);
        QVERIFY(picker->isVisible());
        window->valueField(1)->setFocus();
        QTest::keyClick(window->valueField(1), Qt::Key_A);
        QVERIFY(picker->isHidden());
        window->detailPanelCancel();
    });
    // A duplicate shows today's date.
    operation = kDetailsDuplicate;
    run(given, &operation, [&] {
        QCOMPARE(window->valueField(10)->text(),
                 OTVRecord::modificationDateDisplayText(OTVRecord::modificationDateText(QDateTime::currentDateTime())));
        window->detailPanelCancel();
    });
}

void DetailsWindowTest::iconOfItsOwnCustomisesTheRecord()
{
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Web Login"));
        // A new web-login record shows its type's icon, 5.
        QCOMPARE(window->shownIconNumber(), 5);
        window->valueField(1)->setText(QStringLiteral("Own icon"));
        // The icon panel runs modally, so this script is registered before the panel is opened
        // below.
        whenVisible(window->iconSelectionPanel(), [&] {
            // The panel opens with the shown icon already selected.
            QCOMPARE(window->imageMatrix()->selectedIconNumber(), 5);
            window->imageMatrix()->setSelectedImage(40);
            window->customIconPanelOk();
        });
        window->displayIconSelectionPanel();
        QCOMPARE(window->shownIconNumber(), 40);
        // The button's image name follows the chosen number.
        QCOMPARE(window->iconButton()->property("imageName").toString(), QStringLiteral("Icon40"));
        window->detailPanelOK();
    });
    QVERIFY(answer);
    // An icon different from the type's customises the record.
    QVERIFY(answer->mIsCustomized());
    QCOMPARE(answer->mRecordCustomType()->mTypeIconID(), std::optional<int>(40));
    // The customised type is a copy of the web-login type, so its labels stay.
    QCOMPARE(answer->mRecordCustomType()->label(1), QStringLiteral("Site"));
    // The shared type keeps its own icon.
    QCOMPARE(types["Web Login"]->mTypeIconID(), std::optional<int>(5));
    QCOMPARE(store->addRecord(answer), kOTVStatusOK);
    std::unique_ptr<OTVDataBase> reader = readBack();
    QVERIFY(reader);
    // The chosen icon survives the store and a read-back through a second client.
    QCOMPARE(reader->getRecordForUID(answer->mRecordUID())->mRecordCustomType()->mTypeIconID(),
             std::optional<int>(40));
}

void DetailsWindowTest::generatorAndCustomizeReachTheirCells()
{
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    // A memo copy with its own label for field 2, an empty label for field 3, and mask 0x4, which
    // by the bit rule marks field 3.
    OTVType own = *OTVType::createCopyforType(*types["Test Memo"]);
    own.setLabel(2, QStringLiteral("Combination"));
    own.setLabel(3, QString());
    own.setMTypeMask(0x4);
    const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Test Memo"));
        // The password goes to the field last edited; a cancelled generator leaves it.
        window->valueField(3)->setFocus();
        QApplication::processEvents();
        generated = QStringLiteral("Xy7#pq");
        window->displayPasswordSelectionPanel();
        QCOMPARE(window->valueField(3)->text(), QStringLiteral("Xy7#pq"));
        // An empty generator answer stands for a cancel, and the field keeps what it had.
        generated.clear();
        window->displayPasswordSelectionPanel();
        QCOMPARE(window->valueField(3)->text(), QStringLiteral("Xy7#pq"));
        QVERIFY(!window->isPanelDisplayed());

        // Customize: the answer's labels and marks show; an empty label leaves its cell.
        customAnswer = own;
        window->displayCustomSettingsPanel();
        QCOMPARE(window->labelCell(2)->text(), QStringLiteral("Combination"));
        // An empty label in the answer leaves the cell's previous label, "Dat e", in place.
        QCOMPARE(window->labelCell(3)->text(), QStringLiteral("Dat e"));
        QCOMPARE(window->maskCell(3)->text(), QStringLiteral("*"));
        QVERIFY(window->isCustomizing());
        window->detailPanelOK();
    });
    QVERIFY(answer);
    QVERIFY(answer->mIsCustomized());
    QCOMPARE(answer->mRecordCustomType()->label(2), QStringLiteral("Combination"));
    QCOMPARE(answer->value(3), QStringLiteral("Xy7#pq"));
    // Closing the window ends customising mode.
    QVERIFY(!window->isCustomizing());
}

void DetailsWindowTest::printingStoresNothing()
{
    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    const int records = rowCount(QStringLiteral("RECORDTABLE"));
    int operation = kDetailsAdd;
    run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Test Card"));
        window->valueField(1)->setText(QStringLiteral("Printed card"));
        // The print hook receives the window's view; its header shows the typed title even though
        // nothing is stored.
        window->printRecord();
        window->detailPanelCancel();
    });
    // Exactly one print, carrying the typed title.
    QCOMPARE(printedTitles, QList<QString>({"Printed card"}));
    QCOMPARE(rowCount(QStringLiteral("RECORDTABLE")), records);
    // Besides the row count, no file is left at this fixed path.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/printData.pdf")));
}

// ---------------------------------------------------------------------------------------------

void DetailsWindowTest::importedIconsReachGridAndStoreBehindThePanel()
{
    const QString red = files.filePath(QStringLiteral("red.png"));
    const QString blue = files.filePath(QStringLiteral("blue.png"));
    // Two real 64-pixel images in different colours, so the import has two valid pictures.
    for (const auto& [path, colour] : {std::pair{red, QColor(Qt::red)}, {blue, QColor(Qt::blue)}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(vault_maps::png(colour, 64));
    }
    // Counted first so the check can show exactly two icons were stored.
    const int stored = rowCount(QStringLiteral("CUSTOMICONTABLE"));
    // The import runs through the controller's store-worker gate, behind its modal panel.
    BKController controller(*store);
    // Alerts raised outside the window also go to the recording presenter.
    BKAlertPresenter::install(&alerts);
    QStringList seen;
    // Records one line for each imported icon. The line notes whether the number lies above the
    // built-in icons, whether the notice arrived on the main thread, and whether the image is
    // already in the store's map. It also notes whether the gate was still running and whether a
    // modal panel other than the window and the icon panel was up.
    BKNotificationCenter::defaultCenter().addObserver(
        kExternalIconCreatedNotification, this, [&](const BKNotification& notification) {
            const int number = notification.object.toInt();
            const bool onMain = QThread::currentThread() == qApp->thread();
            const bool inMap = store->mCustomIcons().size() > 0 && !store->getImageFromIconIndex(number).isNull();
            QWidget* modal = QApplication::activeModalWidget();
            // Each flag prints as 1 or 0, as the expected line below shows.
            seen.append(QStringLiteral("%1 main=%2 map=%3 gate=%4 panel=%5")
                            .arg(number > OTVDataBase::kCustomIcons)
                            .arg(onMain)
                            .arg(inMap)
                            .arg(controller.isStoreWorkerRunning())
                            .arg(modal && modal != window.get() && modal != window->iconSelectionPanel()));
        });

    auto fresh = OTVRecord::createRecord();
    fresh->setMGroup(banking);
    int operation = kDetailsAdd;
    int chosen = 0;
    const std::shared_ptr<OTVRecord> answer = run(fresh, &operation, [&] {
        chooseType(QStringLiteral("Test Memo"));
        window->valueField(1)->setText(QStringLiteral("Imported icon"));
        whenVisible(window->iconSelectionPanel(), [&] {
            const qsizetype before = window->imageMatrix()->images().size();
            // The middle path does not exist and is no picture, so only the two images are
            // imported.
            picked = {red, files.filePath(QStringLiteral("not-a-picture.txt")), blue};
            window->addCustomIcons();
            // The grid grows by the two imported icons only.
            QCOMPARE(window->imageMatrix()->images().size(), before + 2);
            // After the import the grid selects the last imported icon.
            chosen = window->imageMatrix()->selectedIconNumber();   // the last imported
            window->customIconPanelOk();
        });
        // Opened after the script above is registered; it returns once `customIconPanelOk` closes
        // the panel.
        window->displayIconSelectionPanel();
        window->detailPanelOK();
    });
    // The observer's lambda refers to locals of this test, so it is removed before they go out of
    // scope.
    BKNotificationCenter::defaultCenter().removeObserversOf(this);
    const QString expected = QStringLiteral("1 main=1 map=1 gate=1 panel=1");
    // Both notifications arrived with every flag true.
    QCOMPARE(seen, QStringList({expected, expected}));
    // Exactly two rows were added for the two imported icons.
    QCOMPARE(rowCount(QStringLiteral("CUSTOMICONTABLE")), stored + 2);
    QVERIFY(chosen > OTVDataBase::kCustomIcons);
    QVERIFY(answer);
    // The record's own type carries the imported icon's number.
    QCOMPARE(answer->mRecordCustomType()->mTypeIconID(), std::optional<int>(chosen));
    QCOMPARE(store->addRecord(answer), kOTVStatusOK);
    std::unique_ptr<OTVDataBase> reader = readBack();
    QVERIFY(reader);
    // The imported image can be read through a second client, so it reached the server.
    QVERIFY(!reader->getImageFromIconIndex(chosen).isNull());
}

// Creates the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(DetailsWindowTest)
#include "DetailsWindowTest.moc"

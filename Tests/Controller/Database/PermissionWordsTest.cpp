// The permission words against the fixture's server, run as a plain vault user: every command the
// words govern is refused without its bit (disabled, and inert when called all the same: nothing
// is written, exported, copied or printed, and nothing is said) and allowed with it.
#include "../ControllerTestSupport.h"
#include "../ExchangeTestSupport.h"
#include "ViewsTestVault.h"

#include "Controller/BKCategoryEditWindowController.h"
#include "Controller/BKController.h"
#include "Controller/BKDetailsWindowController.h"
#include "Controller/BKGroupSettingsPanel.h"
#include "Controller/BKMainWindowViews.h"
#include "Controller/BKMenuTable.h"
#include "Controller/BKPasswordSheets.h"
#include "Controller/BKRecordButtons.h"
#include "Controller/BKTypeSettingsPanel.h"
#include "Customization/BKDetailsView.h"
#include "Customization/BKImageView.h"
#include "Customization/BKTableView.h"
#include "Model/OTVPermissionWords.h"
#include "Model/OTVUID.h"
#include "Model/OTVUser_Admin.h"
#include "Platform/BKNotificationCenter.h"
#include "Support/StoreConnectRequest.h"
#include "Support/UrlRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cppconn/connection.h>
#include <cppconn/exception.h>
#include <cppconn/resultset.h>
#include <cppconn/statement.h>

namespace {

// A Qt Test suite that checks how a vault's permission words steer a BKController session against
// a live database server. Each case calls buildVault, which recreates the vault as administrator
// and gives alice the chosen Words, then may rewrite group rows as root, then calls openAs to
// start her session, in that order, because openAs looks groups up in the groupUIDs_ map that
// buildVault fills. The run and offered helpers then act on and read the menus, buttons and
// panels. Their results are checked against vaultState snapshots, out* entries in files_,
// clipboard text, the print runner and the alert recorder. cleanup tears each session down.
const QString kAlice = QStringLiteral("i43alice");
// The password buildVault gives alice each time it recreates her, and every openAs of alice signs
// in with it.
const QString kAlicePassword = QStringLiteral("Alice-pw-43");

// The four permission words buildVault gives alice. Each starts at its full-rights constant, so a
// test changes only the word it probes and every other word stays full.
struct Words {
    int group = kFullGroupRights;
    int type = kFullTypeRights;
    int record = kFullRecordRights;
    int data = kFullDataRights;
};

// What an allowed command leaves behind (flags).
enum Effect { kWritesTheVault = 1, kWritesAFile = 2, kCopies = 4, kPrints = 8 };

} // namespace

// The members at the bottom are shared by every slot. server_, files_ and seedFile_ last for the
// whole run; the UID maps are refilled by each buildVault; settings_, store_, controller_, alerts_
// and prompts_ belong to one session.
class PermissionWordsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test function. A server that cannot be reached from the
    // environment fails the whole run here. The seed CSV written here stays in files_ for every
    // later import and restore. Its name does not start with out, so cleanup's sweep never removes
    // it.
    void initTestCase()
    {
        QVERIFY(TestServer::fromEnvironment(&server_));
        QVERIFY(files_.isValid());
        // A file to import: the sample vault's records as plain CSV, exported by an administrator.
        QVERIFY(buildVault(Words{}));
        QVERIFY(openAs(server_.admin.user, server_.admin.password));
        seedFile_ = files_.filePath(QStringLiteral("seed.csv"));
        // The scripted prompts supply the export's destination, so exportSelectedFile writes
        // seedFile_ with no save dialog.
        prompts_->exportAnswers = {exportTo(seedFile_, 0)};
        controller_->exportSelectedFile(kExportCSVTag);
        QVERIFY(QFile::exists(seedFile_));
    }

    // Runs after each test function, once per data row. controller_ is reset before store_, the
    // store it was built on in openAs. prompts_ points to an object that controller_ now owns, so
    // it is not usable from here until the next openAs sets it again. Only files whose names match
    // out* are removed, which keeps seed.csv.
    void cleanup()
    {
        alerts_.reset();
        controller_.reset();
        store_.reset();
        settings_.reset();
        QGuiApplication::clipboard()->clear();
        for (const QString& name : QDir(files_.path()).entryList({QStringLiteral("out*")}, QDir::Files))
            QFile::remove(files_.filePath(name));
    }

    // (word, bit, command) -> allowed or refused. Refused: the user holds every right but that
    // bit; allowed: that bit alone of the word (every other word full).
    void eachCommandFollowsItsWord_data()
    {
        // Five columns per case: the word letter (g, t, r or d), the bit, the command name
        // understood by run and offered, the Effect flags of an allowed run, and whether the bit
        // is given.
        QTest::addColumn<char>("word");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("allowed");
        struct Row {
            char word;
            int bit;
            const char* command;
            int effect;
        };
        // Several commands share a bit. Duplicate is governed by the record add bit; customise,
        // attachment and move to type by the record edit bit; and find duplicates by the record
        // delete bit. The effect says which traces an allowed run must leave and a refused one
        // must not.
        const Row rows[] = {
            {'r', kPermissionAdd, "add record", kWritesTheVault},
            {'r', kPermissionEdit, "edit record", kWritesTheVault},
            {'r', kPermissionDelete, "delete record", kWritesTheVault},
            {'r', kPermissionAdd, "duplicate record", kWritesTheVault},
            {'r', kPermissionEdit, "customise record", kWritesTheVault},
            {'r', kPermissionEdit, "add attachment", kWritesTheVault},
            {'r', kPermissionEdit, "move to type", kWritesTheVault},
            {'r', kPermissionDelete, "find duplicates", kWritesTheVault},
            {'g', kPermissionAdd, "new group", kWritesTheVault},
            {'g', kPermissionEdit, "edit group", kWritesTheVault},
            {'g', kPermissionDelete, "delete group", kWritesTheVault},
            {'t', kPermissionAdd, "new type", kWritesTheVault},
            {'t', kPermissionEdit, "edit type", kWritesTheVault},
            {'t', kPermissionDelete, "delete type", kWritesTheVault},
            {'d', kDataPermissionCopy, "copy field", kCopies},
            {'d', kDataPermissionCopy, "web login copies the password", kCopies},
            {'d', kDataPermissionPrint, "print record", kPrints},
            {'d', kDataPermissionPrint, "print list", kPrints},
            {'d', kDataPermissionExport, "export", kWritesAFile},
            {'d', kDataPermissionImport, "import", kWritesTheVault},
            // The group goes once its backup is written.
            {'d', kDataPermissionBackup, "backup before deleting a group", kWritesAFile | kWritesTheVault},
            {'d', kDataPermissionRestore, "restore", kWritesTheVault},
        };
        // Each row makes two cases, refused then allowed, named from the letter, the bit's value
        // and the command. The 22 rows give 44 cases.
        for (const Row& row : rows) {
            for (bool allowed : {false, true})
                QTest::addRow("%c%d %s: %s", row.word, row.bit, row.command, allowed ? "allowed" : "refused")
                    << row.word << row.bit << QString::fromLatin1(row.command) << row.effect << allowed;
        }
    }
    void eachCommandFollowsItsWord()
    {
        QFETCH(char, word);
        QFETCH(int, bit);
        QFETCH(QString, command);
        QFETCH(int, effect);
        QFETCH(bool, allowed);
        Words words;
        // Binds a reference to the one word the row names. Any letter other than g, t or r falls
        // through to the data word.
        int& changed = word == 'g' ? words.group : word == 't' ? words.type : word == 'r' ? words.record : words.data;
        // Allowed keeps only the bit and clears the rest of that word; refused clears just the bit
        // from the full word. For example, 'r' with kPermissionEdit gives a record word of
        // kPermissionEdit alone when allowed, and kFullRecordRights without that bit when refused.
        changed = allowed ? bit : changed & ~bit;
        const bool webLogin = command.startsWith(QLatin1String("web login"));
        // The web login rows act on Web shop, the record buildVault adds with an address and a
        // password in field 3. Every other command acts on alpha bank.
        const QString title = webLogin ? QStringLiteral("Web shop") : QStringLiteral("alpha bank");
        QVERIFY(buildVault(words));
        QVERIFY(openAs(kAlice, kAlicePassword));
        QVERIFY(!store_->isAdministratorSession());
        selectInList(title);

        // Taken after selectInList, so the snapshot already reflects the selection, and the
        // compare after run sees only what the command changed.
        const QString before = vaultState();
        bool printed = false;
        // Replaces the print dialog. The runner records that printing was reached and returns
        // false, so the flag shows whether either print command got as far as the dialog.
        controller_->setPrintDialogRunner([&](QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) {
            printed = true;
            return false;
        });
        // Cleared so that the size check after run counts only what this case recorded.
        urls_.urls.clear();
        // The web login itself is every user's: only its copy of the password is governed.
        QVERIFY2(offered(command) == (allowed || webLogin), "the command's item or button");
        if (command == QLatin1String("copy field") && !allowed) {
            // The list would copy its current cell on the copy key by itself.
            QTest::keyClick(controller_->mainWindowViews()->listViewTypesTable(), Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        }
        // Runs the command whether or not it was offered. A refused command must also be inert
        // when it is reached some other way than its menu item.
        run(command);
        // In both cases the web login records exactly one address. Only the clipboard trace
        // differs between refused and allowed.
        if (webLogin)
            QCOMPARE(urls_.urls.size(), 1);

        // Four traces, each measured on its own: a changed vault, any out* file or directory in
        // files_, non-empty clipboard text, and the print runner having been called.
        const bool wrote = vaultState() != before;
        const bool filed = !QDir(files_.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Dirs).isEmpty();
        const bool copied = !QGuiApplication::clipboard()->text().isEmpty();
        // Each trace must appear exactly when the case is allowed and the row's effect has that
        // flag. So a refused command leaves none, and an allowed export that also changed the
        // vault would fail the first compare.
        QCOMPARE(wrote, allowed && (effect & kWritesTheVault));
        QCOMPARE(filed, allowed && (effect & kWritesAFile));
        QCOMPARE(copied, allowed && (effect & kCopies));
        QCOMPARE(printed, allowed && (effect & kPrints));
        if (!allowed && command.startsWith(QLatin1String("backup"))) {
            // The delete's question is asked, but offers no backup.
            QCOMPARE(alerts_->alerts.size(), 1);
            QVERIFY(!alertButtons(alerts_->alerts.first()).contains(QStringLiteral("Backup")));
        } else if (!allowed) {
            // Every other refusal must be silent: the recorder holds no alert lines, since the
            // command's question is never reached.
            QCOMPARE(alertLines(*alerts_), QStringList());
        }
    }

    // The group-prevails rule, both ways: the word of the record's group decides while it
    // prevails, the user's own otherwise.
    void theGroupsWordDecidesWhileItPrevails_data()
    {
        QTest::addColumn<int>("userWord");
        QTest::addColumn<int>("bankingWord");
        QTest::addColumn<bool>("prevails");
        QTest::addColumn<QString>("title");   // of Banking, or of email ("Mail account")
        QTest::addColumn<bool>("deleted");
        // Rows give alice's record word, the word written on Banking, whether Banking prevails,
        // the record to delete and whether it goes. Only the second row expects a deletion:
        // Banking prevails and its word gives the delete that alice's own lacks.
        QTest::newRow("a group without delete keeps its records") << 7 << 3 << true << "alpha bank" << false;
        QTest::newRow("a group with delete gives it to a user without") << 3 << 4 << true << "alpha bank" << true;
        QTest::newRow("a group's word that does not prevail counts for nothing") << 3 << 4 << false << "alpha bank"
                                                                                 << false;
        QTest::newRow("another group's records keep the user's word") << 3 << 4 << true << "Mail account" << false;
    }
    void theGroupsWordDecidesWhileItPrevails()
    {
        QFETCH(int, userWord);
        QFETCH(int, bankingWord);
        QFETCH(bool, prevails);
        QFETCH(QString, title);
        QFETCH(bool, deleted);
        Words words;
        words.record = userWord;
        QVERIFY(buildVault(words));
        // Written as root straight into Banking's row, after buildVault and before openAs, so the
        // session loads the changed word with the groups.
        server_.execAsRoot(QStringLiteral("UPDATE vivododadi.GROUPTABLE SET RECORDPERMISSION=%1, "
                                          "GROUPPERMISSIONPREVAILS=%2 WHERE UID='%3'")
                               .arg(bankingWord)
                               .arg(prevails ? 1 : 0)
                               .arg(groupUIDs_.value(QStringLiteral("Banking"))));
        // Opens in the record's own group, email for Mail account, so that selectInList finds the
        // record in the list.
        QVERIFY(openAs(kAlice, kAlicePassword,
                       title == QLatin1String("Mail account") ? QStringLiteral("email") : QStringLiteral("Banking")));
        selectInList(title);
        // The Delete command and the context menu's Delete item must both match the expected
        // outcome.
        QCOMPARE(controller_->isCommandEnabled(kBKDeleteRecordMenuTag), deleted);
        // The menu is fetched before refreshCommandStates, so the refresh also sets the state of
        // its items.
        QMenu* menu = controller_->itemContextualMenu();
        controller_->refreshCommandStates();
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == kBKContextDeleteTag)
                QCOMPARE(action->isEnabled(), deleted);
        }
        // The queued answer for the delete question. deleteSelected is called whatever the enabled
        // state, so the row count below shows whether the store let the delete through.
        alerts_->answers = {kBKAlertAlternateReturn};
        controller_->deleteSelected();
        // Reads the record's row count as root: 0 once deleted, 1 while kept.
        QCOMPARE(ViewsTestVault::rootValue(server_, QStringLiteral("SELECT COUNT(*) FROM vivododadi.RECORDTABLE "
                                                                   "WHERE RECORDID='%1'")
                                                        .arg(recordUIDs_.value(title))),
                 deleted ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // A record typed into the record window for a group that takes none is refused at OK, with the
    // window still open and nothing typed lost; in a group that takes it, it is stored.
    void aGroupThatTakesNoRecordsIsRefusedBeforeTheWindowCloses()
    {
        QVERIFY(buildVault(Words{}));
        // Banking prevails with the word under which the test expects new records to be refused.
        server_.execAsRoot(QStringLiteral("UPDATE vivododadi.GROUPTABLE SET RECORDPERMISSION=2, "
                                          "GROUPPERMISSIONPREVAILS=1 WHERE UID='%1'")
                               .arg(groupUIDs_.value(QStringLiteral("Banking"))));
        // The session opens in email, the group the second OK must store into.
        QVERIFY(openAs(kAlice, kAlicePassword, QStringLiteral("email")));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM vivododadi.RECORDTABLE");
        const QString before = ViewsTestVault::rootValue(server_, stored);
        // A real record window. The runner hands each request to it, so OK and Cancel go through
        // the window's own checks.
        BKDetailsWindowController window(store_.get());
        controller_->setDetailsWindowRunner(
            [&window](const std::shared_ptr<OTVRecord>& info, int* operation, const BKDetailsAnswerWriter& write) {
                return window.orderFrontDetailsWindowWithInfo(info, operation, write);
            });
        bool refusedAndOpen = false;
        // The steps are queued before addItemsToDetail. They run while that call has the window
        // open, and refusedAndOpen is read only after the call returns.
        whenVisible(&window, [&] {
            window.valueField(1)->setText(QStringLiteral("typed by alice"));
            window.groupPopup()->setCurrentIndex(window.groupPopup()->findText(QStringLiteral("Banking")));
            window.detailPanelOK();
            refusedAndOpen = window.isVisible() && window.valueField(1)->text() == QLatin1String("typed by alice");
            // Switching to email and pressing OK must store the record and close the window. The
            // Cancel only lets the call return if that OK was refused too.
            window.groupPopup()->setCurrentIndex(window.groupPopup()->findText(QStringLiteral("email")));
            window.detailPanelOK();
            if (window.isVisible())   // refused again: shown by the checks below
                window.detailPanelCancel();
        });
        controller_->addItemsToDetail();
        QVERIFY(refusedAndOpen);
        QCOMPARE(alerts_->messages(),
                 QStringList{QStringLiteral("You may not add records to this group. Please choose another group.")});
        // Exactly one row more on the server: the refused OK wrote nothing, and the second OK
        // wrote once.
        QCOMPARE(ViewsTestVault::rootValue(server_, stored), QString::number(before.toInt() + 1));
        std::shared_ptr<OTVRecord> added;
        // Finds the stored record among the session's records by its typed value, so its group can
        // be checked as email rather than Banking.
        for (const std::shared_ptr<OTVRecord>& record : store_->mRecords()) {
            if (record->value(1) == QLatin1String("typed by alice"))
                added = record;
        }
        QVERIFY(added);
        QCOMPARE(added->mGroup()->mGroupUID(), groupUIDs_.value(QStringLiteral("email")));
    }

    // A move takes a record out of its group and into another: the delete right where it leaves
    // and the add right where it enters, by every way a record moves. A target refused is not
    // offered, and the move asked for all the same writes nothing.
    void aMoveNeedsDeleteWhereItLeavesAndAddWhereItEnters_data()
    {
        QTest::addColumn<int>("userWord");
        QTest::addColumn<int>("bankingWord");   // prevails; -1: does not
        QTest::addColumn<int>("serversWord");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        struct Case {
            const char* name;
            int user;
            int banking;
            int servers;
            bool allowed;
        };
        // Each case gives alice's record word, and the words made to prevail on Banking (where
        // alpha bank leaves) and on Servers (where it goes); -1 leaves that group to her own word.
        // In the last case the two groups give what her own word lacks.
        const Case cases[] = {
            {"edit alone", 2, -1, -1, false},
            {"no delete where it leaves", 3, -1, -1, false},
            {"no add where it enters", 6, -1, -1, false},
            {"delete where it leaves, add where it enters", 7, -1, -1, true},
            {"its group's word without delete prevails", 7, 3, -1, false},
            {"the target's word without add prevails", 7, -1, 6, false},
            {"the groups' words give what the user's lacks", 2, 6, 1, true},
        };
        // Every case runs by each of the three paths: 3 × 7 = 21 cases.
        for (const char* path : {"context menu", "drop", "record window"}) {
            for (const Case& c : cases)
                QTest::addRow("%s, %s", path, c.name)
                    << c.user << c.banking << c.servers << QString::fromLatin1(path) << c.allowed;
        }
    }
    void aMoveNeedsDeleteWhereItLeavesAndAddWhereItEnters()
    {
        QFETCH(int, userWord);
        QFETCH(int, bankingWord);
        QFETCH(int, serversWord);
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        Words words;
        words.record = userWord;
        QVERIFY(buildVault(words));
        // Written as root after buildVault and before openAs, so the session loads the changed
        // words with the groups.
        if (bankingWord >= 0)
            groupWordPrevails(QStringLiteral("Banking"), bankingWord);
        if (serversWord >= 0)
            groupWordPrevails(QStringLiteral("Servers"), serversWord);
        QVERIFY(openAs(kAlice, kAlicePassword));
        selectInList(QStringLiteral("alpha bank"));
        const QString uid = recordUIDs_.value(QStringLiteral("alpha bank"));
        const QString servers = groupUIDs_.value(QStringLiteral("Servers"));
        const QString before = vaultState();

        // Starts opposite to the expected result, so a path that never sets it fails the compare
        // below.
        bool offered = !allowed;
        if (path == QLatin1String("context menu")) {
            BKTableView* list = controller_->mainWindowViews()->listViewTypesTable();
            // Builds the context menu at the centre of the current row's rectangle. offered needs
            // both the Group sub-menu item and its Servers entry to be enabled.
            QMenu* menu = controller_->extendMenuForEvent(
                list, list->visualRect(list->selectionModel()->currentIndex()).center());
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() != kBKContextGroupTag)
                    continue;
                for (QAction* item : action->menu()->actions()) {
                    if (item->text() == QLatin1String("Servers"))
                        offered = action->isEnabled() && item->isEnabled();
                }
            }
            // The move is asked for directly, whatever the menu offered.
            controller_->contextCategoryMenuChanged(servers);
        } else if (path == QLatin1String("drop")) {
            // The drop's return value is taken as whether the drop was offered.
            offered = controller_->dropRecordsOnGroup({uid}, store_->mGroups().value(servers));
        } else {
            BKDetailsWindowController window(store_.get());
            controller_->setDetailsWindowRunner(
                [&window](const std::shared_ptr<OTVRecord>& info, int* operation, const BKDetailsAnswerWriter& write) {
                    return window.orderFrontDetailsWindowWithInfo(info, operation, write);
                });
            whenVisible(&window, [&] {
                QComboBox* groups = window.groupPopup();
                const int index = groups->findText(QStringLiteral("Servers"));
                // Reads whether Servers is enabled in the group pop-up, then chooses it and
                // presses OK anyway, so a refused target is also tried.
                offered = groups->model()->flags(groups->model()->index(index, 0)) & Qt::ItemIsEnabled;
                groups->setCurrentIndex(index);
                window.detailPanelOK();
                if (window.isVisible())
                    window.detailPanelCancel();
            });
            // Opens the record window on the selected record, where the queued steps run.
            controller_->editItemDoubleAction();
        }

        QCOMPARE(offered, allowed);
        // The record's group on the server: Servers only when the move is allowed, otherwise still
        // Banking.
        QCOMPARE(ViewsTestVault::rootValue(
                     server_, QStringLiteral("SELECT GROUPUID FROM vivododadi.RECORDTABLE WHERE RECORDID='%1'").arg(uid)),
                 allowed ? servers : groupUIDs_.value(QStringLiteral("Banking")));
        // A refused move must write nothing at all, not just leave the group column alone.
        if (!allowed)
            QCOMPARE(vaultState(), before);
        const QStringList refusal{
            QStringLiteral("You may not move the record from its group to this group. Please choose another group.")};
        // Only the record window explains a refusal. The context menu and drop paths refuse
        // silently, so the recorder must be empty for them.
        QCOMPARE(alerts_->messages(), !allowed && path == QLatin1String("record window") ? refusal : QStringList());
    }

    // An import adds records to the group the views show, under the vault's types and those it
    // adds: without the group's add right, or the type add right for a type the vault lacks,
    // it is not offered, and a file handed to the application all the same is refused with the
    // reason before anything is written.
    void anImportNeedsTheAddRightsOfWhatItAdds_data()
    {
        QTest::addColumn<int>("userWord");
        QTest::addColumn<int>("bankingWord");   // prevails; -1: does not
        QTest::addColumn<int>("typeWord");
        QTest::addColumn<bool>("newType");      // the file holds records of a type the vault lacks
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("alert");     // empty: imported
        // Rows give alice's record word, Banking's prevailing word, her type word, whether the
        // file brings a type the vault lacks, whether the import commands are enabled, and the
        // exact refusal text.
        QTest::newRow("a group whose word refuses add")
            << 7 << 2 << 7 << false << false
            << "You may not add records to the group \"Banking\". Nothing was imported.";
        QTest::newRow("a group whose word gives add") << 2 << 1 << 7 << false << true << "";
        QTest::newRow("no type add, types the vault has") << 7 << -1 << 6 << false << true << "";
        QTest::newRow("no type add, a type the vault lacks")
            << 7 << -1 << 6 << true << true
            << "You may not add record types, and the file holds records of the type \"Wifi\", which this vault "
               "does not have. Nothing was imported.";
        QTest::newRow("type add, a type the vault lacks") << 7 << -1 << 1 << true << true << "";
    }
    void anImportNeedsTheAddRightsOfWhatItAdds()
    {
        QFETCH(int, userWord);
        QFETCH(int, bankingWord);
        QFETCH(int, typeWord);
        QFETCH(bool, newType);
        QFETCH(bool, offered);
        QFETCH(QString, alert);
        Words words;
        words.record = userWord;
        words.type = typeWord;
        QVERIFY(buildVault(words));
        if (bankingWord >= 0)
            groupWordPrevails(QStringLiteral("Banking"), bankingWord);
        QVERIFY(openAs(kAlice, kAlicePassword));
        QString path = seedFile_;
        if (newType) {
            // A record of a type the vault has, then one of a type it lacks.
            path = files_.filePath(QStringLiteral("out-new-type.vrx"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Ostrevin vRX File -v3.0\rF\r"
                       "T,31,Login,User,Password,URL,,,,,,,Date,2,\r"
                       "F,31,known one,pw1,,,,,,,,\"January 05,2009\",0,,,,,,,,,,,Work,\r"
                       "T,31,Wifi,Network,Key,,,,,,,,Date,2,\r"
                       "F,31,home net,key1,,,,,,,,\"January 05,2009\",0,,,,,,,,,,,Work,\r");
            file.close();
        }
        const QString records = QStringLiteral("SELECT COUNT(*) FROM vivododadi.RECORDTABLE");
        // The same count limited to Banking, the group the session shows and the one where
        // imported records must land.
        const QString inBanking = records + QStringLiteral(" WHERE GROUPUID='%1'").arg(groupUIDs_.value("Banking"));
        const int before = ViewsTestVault::rootValue(server_, records).toInt();
        const int beforeInBanking = ViewsTestVault::rootValue(server_, inBanking).toInt();
        const QString state = vaultState();
        // Import VRX, import CSV and restore are all expected to follow the same offered state.
        controller_->refreshCommandStates();
        for (int tag : {kBKImportVRXMenuTag, kBKImportCSVMenuTag, kBKRestoreMenuTag})
            QVERIFY2(controller_->isCommandEnabled(tag) == offered, qPrintable(QString::number(tag)));

        controller_->importFile(path);   // handed to the application: no menu comes between
        QCOMPARE(alerts_->messages(), alert.isEmpty() ? QStringList() : QStringList{alert});
        // Wifi may exist in the session only after a successful import of the new-type file.
        const bool typeAdded = std::any_of(store_->mTypes().cbegin(), store_->mTypes().cend(),
                                           [](const auto& type) { return type->mTypeName() == "Wifi"; });
        QCOMPARE(typeAdded, alert.isEmpty() && newType);
        // A refused import changes nothing on the server: no records and no type are left behind.
        if (!alert.isEmpty()) {
            QCOMPARE(vaultState(), state);
            return;
        }
        // The seed file holds every record of a vault like this one.
        const int added = newType ? 2 : before;
        QCOMPARE(ViewsTestVault::rootValue(server_, records).toInt(), before + added);
        QCOMPARE(ViewsTestVault::rootValue(server_, inBanking).toInt(), beforeInBanking + added);
    }

    // Administrators keep every right, whatever their words say.
    void anAdministratorKeepsEveryRight()
    {
        QVERIFY(buildVault(Words{}));
        QVERIFY(openAs(server_.admin.user, server_.admin.password));
        // Zeroes the four words on the administrator's own loaded user, in memory. The commands
        // below must stay enabled all the same.
        const std::shared_ptr<OTVUser> user = store_->getCurrentUser();
        user->setMGroupPermissionsBit(0);
        user->setMTypePermissionsBit(0);
        user->setMRecordPermissionsBit(0);
        user->setMDataPermissionsBit(0);
        selectInList(QStringLiteral("alpha bank"));
        for (int tag : {kBKDeleteRecordMenuTag, kBKEditRecordMenuTag, kBKNewGroupMenuTag, kBKNewTypeMenuTag,
                        kBKExportCSVMenuTag, kBKRestoreMenuTag, kBKCopyField1MenuTag, kBKPrintRecordMenuTag})
            QVERIFY2(controller_->isCommandEnabled(tag), qPrintable(QString::number(tag)));
    }

    // The record window's fields (a value, the notes) keep what they show without the Copy right, by
    // every way it could leave: the copy and cut keys, the field's own menu, the X11 selection. With
    // the right the copy works and is the application's own: its clearing is armed.
    void theRecordWindowCopiesOnlyWithTheCopyRight_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        // Nine ways, each refused and allowed: 18 cases. The notes paths put "notes " before the
        // key they use.
        for (const char* path : {"Ctrl+C", "Ctrl+Insert", "Ctrl+X", "Shift+Delete", "menu Copy", "menu Cut",
                                 "notes Ctrl+C", "notes menu Copy", "X11 selection"}) {
            for (bool allowed : {false, true})
                QTest::addRow("%s: %s", path, allowed ? "allowed" : "refused") << QString::fromLatin1(path) << allowed;
        }
    }
    void theRecordWindowCopiesOnlyWithTheCopyRight()
    {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        const bool selection = path == QLatin1String("X11 selection");
        if (selection && !QGuiApplication::clipboard()->supportsSelection())
            QSKIP("the platform has no X11 selection");
        // With the right, the data word is the Copy bit alone; without it, the full data word
        // minus Copy.
        QVERIFY(openWithClipboardClearing(allowed ? kDataPermissionCopy : kFullDataRights & ~kDataPermissionCopy));
        selectInList(QStringLiteral("alpha bank"));
        const std::shared_ptr<OTVRecord> record = controller_->itemPropertiesForTableViewSelectedRow();
        const bool notes = path.startsWith(QLatin1String("notes"));
        // Field 2 of alpha bank, or its notes. It must not be empty, so that an empty clipboard
        // tells a refusal apart from a copy of nothing.
        const QString shown = notes ? record->mNotes() : record->value(2);
        QVERIFY(!shown.isEmpty());

        BKDetailsWindowController window(store_.get());
        QString copied;
        QString left;
        bool menuItemOffered = false;
        whenVisible(&window, [&] {
            QWidget* field = notes ? static_cast<QWidget*>(window.notesView()) : window.valueField(2);
            field->setFocus();
            notes ? window.notesView()->selectAll() : window.valueField(2)->selectAll();
            // "notes " is six characters, so mid(6) turns "notes Ctrl+C" into "Ctrl+C". The notes
            // paths then share the value field's key names.
            const QString key = path.mid(notes ? 6 : 0);
            if (key == QLatin1String("Ctrl+C"))
                QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
            else if (key == QLatin1String("Ctrl+Insert"))
                QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier);
            else if (key == QLatin1String("Ctrl+X"))
                QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
            else if (key == QLatin1String("Shift+Delete"))
                QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
            else if (key.startsWith(QLatin1String("menu")))
                menuItemOffered = runFieldMenuItem(
                    notes ? window.notesView()->viewport() : field,
                    key.endsWith(QLatin1String("Cut")) ? QStringLiteral("edit-cut") : QStringLiteral("edit-copy"));
            else if (selection)
                QTest::mouseRelease(field, Qt::LeftButton, {}, field->rect().center());
            // Lets pending clipboard work finish before the clipboard and the field are read.
            QCoreApplication::processEvents();
            copied = QGuiApplication::clipboard()->text(selection ? QClipboard::Selection : QClipboard::Clipboard);
            left = notes ? window.notesView()->toPlainText() : window.valueField(2)->text();
            window.detailPanelCancel();
        });
        int operation = kDetailsEdit;
        // Opens the window for editing with no runner. The call returns once the queued steps have
        // cancelled the window.
        window.orderFrontDetailsWindowWithInfo(record, &operation);

        QCOMPARE(copied, allowed ? shown : QString());
        if (path.contains(QLatin1String("menu")))
            QCOMPARE(menuItemOffered, allowed);
        // Checked only when refused. An allowed Ctrl+X or Cut may remove the text.
        if (!allowed)
            QCOMPARE(left, shown);   // a refused cut takes nothing away either
        // The clearing is armed only by a copy to the clipboard. The selection path must never arm
        // it.
        QCOMPARE(controller_->isClipboardClearPending(), allowed && !selection);
    }

    // Edit > Copy, and the copy key, with records selected in a view: what their rows show, under
    // the Copy right, with the clearing armed. Records are never cut.
    void copyFromAViewTakesWhatTheRowsShow_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("allowed");
        // Two views, each refused and allowed: 4 cases. The list case selects two rows, to show
        // one line per row.
        for (bool allowed : {false, true}) {
            const char* right = allowed ? "allowed" : "refused";
            QTest::addRow("list, two rows: %s", right)
                << int(BKMainWindowViews::kListViewTag) << QStringList{"alpha bank", "zeta portal"} << allowed;
            QTest::addRow("column view: %s", right)
                << int(BKMainWindowViews::kColumnViewTag) << QStringList{"alpha bank"} << allowed;
        }
    }
    void copyFromAViewTakesWhatTheRowsShow()
    {
        QFETCH(int, view);
        QFETCH(QStringList, titles);
        QFETCH(bool, allowed);
        QVERIFY(openWithClipboardClearing(allowed ? kFullDataRights : kFullDataRights & ~kDataPermissionCopy));
        // Masking is on, so the final check can confirm a masked value is copied as it shows, not
        // as stored.
        controller_->setShouldMask(true);
        BKMainWindowViews* views = controller_->mainWindowViews();
        QAbstractItemView* table = nullptr;
        if (view == BKMainWindowViews::kListViewTag) {
            table = views->listViewTypesTable();
            // Adds each matching row to the selection, so both titles end up selected together.
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                if (titles.contains(views->listModel()->record(row)->value(1)))
                    table->selectionModel()->select(table->model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        } else {
            // In the column view a record is reached through its type. The type's row is selected
            // first, then the record's row in the description table.
            controller_->changeView(view);
            table = views->columnViewDescriptionTable();
            std::shared_ptr<OTVType> type;
            for (const std::shared_ptr<OTVRecord>& record : store_->mRecords()) {
                if (record->value(1) == titles.first())
                    type = record->mType();
            }
            views->columnViewTypesTable()->selectRow(int(views->typesModel()->types().indexOf(type)));
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                if (table->model()->index(row, 0).data().toString() == titles.first())
                    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                                             QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
            }
        }
        QMainWindow* window = controller_->mainWindow();
        // The main window is made active and the table focused, so the copy key and Edit > Copy
        // both act on this view.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        table->setFocus();
        controller_->refreshCommandStates();
        QCOMPARE(controller_->menuAction(kBKCopyMenuTag)->isEnabled(), allowed);
        // Records are never cut, so Cut stays disabled with or without the right.
        QVERIFY(!controller_->menuAction(kBKCutMenuTag)->isEnabled());

        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QString byKey = QGuiApplication::clipboard()->text();
        QGuiApplication::clipboard()->clear();
        controller_->menuAction(kBKCopyMenuTag)->trigger();
        const QString byMenu = QGuiApplication::clipboard()->text();
        // The key and the menu must give the same text, empty when refused.
        QCOMPARE(byMenu, byKey);
        QCOMPARE(controller_->isClipboardClearPending(), allowed);
        if (!allowed) {
            QCOMPARE(byMenu, QString());
            return;
        }
        // A line per row, a cell per column shown.
        const QStringList lines = byMenu.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), titles.size());
        for (const QString& title : titles) {
            QVERIFY2(std::count_if(lines.cbegin(), lines.cend(),
                                   [&](const QString& line) { return line.split(QLatin1Char('\t')).contains(title); }) == 1,
                     qPrintable(byMenu));
        }
        QVERIFY2(!byMenu.contains(QLatin1String("secret1")), "a masked value is copied as it shows");
    }

    // Commands a plain user may not run show disabled: Users..., Master Password..., the filter
    // pop-ups' editor items without the group or type word.
    void refusedCommandsShowDisabled_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("groupWord");
        QTest::addColumn<int>("typeWord");
        QTest::newRow("plain user without group and type rights") << false << 0 << 0;
        QTest::newRow("plain user with them") << false << 7 << 7;
        QTest::newRow("administrator") << true << 0 << 0;
    }
    void refusedCommandsShowDisabled()
    {
        QFETCH(bool, administrator);
        QFETCH(int, groupWord);
        QFETCH(int, typeWord);
        QVERIFY(buildVault(Words{}));
        QVERIFY(administrator ? openAs(server_.admin.user, server_.admin.password) : openAs(kAlice, kAlicePassword));
        if (!administrator) {
            // The words are set on the session's loaded user after buildVault gave full ones.
            // refreshCommandStates below must reflect them.
            store_->getCurrentUser()->setMGroupPermissionsBit(quint16(groupWord));
            store_->getCurrentUser()->setMTypePermissionsBit(quint16(typeWord));
        }
        controller_->refreshCommandStates();
        QCOMPARE(controller_->menuAction(kBKUsersMenuTag)->isEnabled(), administrator);
        QCOMPARE(controller_->menuAction(kBKMasterPasswordMenuTag)->isEnabled(), administrator);
        const auto editorItemEnabled = [](QComboBox* popup) {
            // A pop-up with no editor item counts as not offering it.
            const int index = popup->findData(BKMainWindowViews::kEditItemTag);
            return index >= 0 && (popup->model()->flags(popup->model()->index(index, 0)) & Qt::ItemIsEnabled);
        };
        BKMainWindowViews* views = controller_->mainWindowViews();
        QCOMPARE(editorItemEnabled(views->categoriesPopup()), administrator || groupWord != 0);
        QCOMPARE(editorItemEnabled(views->typesPopup()), administrator || typeWord != 0);
        // The pop-up is rebuilt after each edit: it is set again as it opens.
        views->initGroupUIControl();
        // Emits the signal that marks the pop-up opening, so the rebuilt item must be set again at
        // that moment.
        emit views->categoriesPopup()->aboutToPopup();
        QCOMPARE(editorItemEnabled(views->categoriesPopup()), administrator || groupWord != 0);
    }

    // The context menu's Group sub-menu offers only groups that take the records; the record
    // window's Duplicate follows the group chosen in it.
    void moveAndDuplicateTargetsFollowTheGroupsWord()
    {
        QVERIFY(buildVault(Words{}));
        // Servers prevails and gives only the right to read.
        server_.execAsRoot(QStringLiteral("UPDATE vivododadi.GROUPTABLE SET RECORDPERMISSION=0, "
                                          "GROUPPERMISSIONPREVAILS=1 WHERE UID='%1'")
                               .arg(groupUIDs_.value(QStringLiteral("Servers"))));
        QVERIFY(openAs(kAlice, kAlicePassword));
        selectInList(QStringLiteral("alpha bank"));
        BKTableView* list = controller_->mainWindowViews()->listViewTypesTable();
        const QModelIndex current = list->selectionModel()->currentIndex();
        QMenu* menu = controller_->extendMenuForEvent(list, list->visualRect(current).center());
        QVERIFY(menu);
        QMenu* groups = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == kBKContextGroupTag)
                groups = action->menu();
        }
        QVERIFY(groups);
        QHash<QString, bool> offered;
        for (QAction* action : groups->actions())
            offered.insert(action->text(), action->isEnabled());
        // Each default is the opposite of the expectation, so a missing item fails instead of
        // passing.
        QCOMPARE(offered.value(QStringLiteral("Servers"), true), false);
        QCOMPARE(offered.value(QStringLiteral("email"), false), true);

        BKDetailsWindowController window(store_.get());
        QList<bool> duplicateOffered;
        whenVisible(&window, [&] {
            // Chooses Servers, then Banking, in the window's group pop-up. Duplicate must be off
            // for Servers and on for Banking.
            for (const char* group : {"Servers", "Banking"}) {
                window.groupPopup()->setCurrentIndex(window.groupPopup()->findText(QString::fromLatin1(group)));
                duplicateOffered.append(window.duplicateButton()->isEnabled());
            }
            window.detailPanelCancel();
        });
        int operation = kDetailsEdit;
        window.orderFrontDetailsWindowWithInfo(controller_->itemPropertiesForTableViewSelectedRow(), &operation);
        QCOMPARE(duplicateOffered, (QList<bool>{false, true}));
    }

    // AutoFill opens web addresses only: a web login with another address does not offer it, in
    // the menus, the record buttons or the record window.
    void autoFillIsOfferedForAWebAddressOnly()
    {
        QVERIFY(buildVault(Words{}));
        QVERIFY(openAs(server_.admin.user, server_.admin.password));
        // Added as administrator: a web login in Banking whose address, field 4, uses the ftp
        // scheme.
        auto files = OTVRecord::createRecord();
        files->setMGroup(store_->mGroups().value(groupUIDs_.value(QStringLiteral("Banking"))));
        files->setMType(store_->mTypes().value(kWebLoginUID));
        files->setValue(1, QStringLiteral("File share"));
        files->setValue(4, QStringLiteral("ftp://files.example"));
        QCOMPARE(store_->addRecord(files), kOTVStatusOK);
        // Rebuilds the tables so the new record can be selected in the list.
        controller_->updateTables();
        // Web shop has the www address from buildVault and must offer Web Login; File share must
        // not.
        for (const auto& [title, offered] : {std::pair{"Web shop", true}, {"File share", false}}) {
            selectInList(QString::fromLatin1(title));
            QCOMPARE(controller_->menuAction(kBKWebLoginMenuTag)->isEnabled(), offered);
        }

        BKDetailsWindowController window(store_.get());
        // Given a handler that does nothing. The test reads only the AutoFill button's state.
        window.setWebLogin([](const OTVRecord&) {});
        QList<bool> autoFillOffered;
        // The button is read three times: for the stored ftp address, for a www address typed in,
        // and for a javascript: address. The expected states are off, on, off.
        whenVisible(&window, [&] {
            autoFillOffered.append(window.autoFillButton()->isEnabled());
            window.valueField(4)->setText(QStringLiteral("www.files.example"));
            autoFillOffered.append(window.autoFillButton()->isEnabled());
            window.valueField(4)->setText(QStringLiteral("javascript:alert(1)"));
            autoFillOffered.append(window.autoFillButton()->isEnabled());
            window.detailPanelCancel();
        });
        int operation = kDetailsEdit;
        window.orderFrontDetailsWindowWithInfo(files, &operation);
        QCOMPARE(autoFillOffered, (QList<bool>{false, true, false}));
    }

    // A group's record word and its prevailing are rights: a user who may edit groups renames one
    // but leaves its words as they are, through the panel, the store and any other client; only
    // merging groups needs the group delete bit.
    void aPlainUserCannotChangeAGroupsWords_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("plain user") << false;
        QTest::newRow("administrator") << true;
    }
    void aPlainUserCannotChangeAGroupsWords()
    {
        QFETCH(bool, administrator);
        Words words;
        // Alice may add and edit groups and records, but not delete them.
        words.group = kPermissionAdd | kPermissionEdit;
        words.record = kPermissionAdd | kPermissionEdit;
        QVERIFY(buildVault(words));
        const QString banking = groupUIDs_.value(QStringLiteral("Banking"));
        // Banking starts with a known word and prevails, which the query below reads back as
        // "1/1".
        server_.execAsRoot(QStringLiteral("UPDATE vivododadi.GROUPTABLE SET RECORDPERMISSION=1, "
                                          "GROUPPERMISSIONPREVAILS=1 WHERE UID='%1'")
                               .arg(banking));
        QVERIFY(administrator ? openAs(server_.admin.user, server_.admin.password) : openAs(kAlice, kAlicePassword));
        // Reads a group's record word and its prevail flag as one "word/flag" string.
        const QString stored =
            QStringLiteral("SELECT CONCAT(RECORDPERMISSION, '/', GROUPPERMISSIONPREVAILS) FROM vivododadi.GROUPTABLE "
                           "WHERE UID='%1'");

        BKGroupSettingsPanel& panel = controller_->groupSettingsPanel();
        bool boxesOffered = true;
        bool mergeOffered = true;
        whenVisible(&panel, [&] {
            // Counts as offered if either the delete box or the prevail box is enabled.
            boxesOffered = panel.permissionBox(kPermissionDelete)->isEnabled() || panel.prevailBox()->isEnabled();
            mergeOffered = panel.mergeTable()->isEnabled();
            // The rename, the checked delete box and the cleared prevail box go in one OK. For a
            // plain user only the rename may reach the server.
            panel.nameField()->setText(QStringLiteral("Bank"));
            panel.permissionBox(kPermissionDelete)->setChecked(true);
            panel.prevailBox()->setChecked(false);
            panel.customGroupSettingsOK();
        });
        editor(true, QStringLiteral("Banking")).editTableEntry();
        QCOMPARE(boxesOffered, administrator);
        QCOMPARE(mergeOffered, administrator);
        QCOMPARE(store_->mGroups().value(banking)->mGroupName(), QStringLiteral("Bank"));
        // The administrator's change shows as "5/0"; a plain user's leaves "1/1".
        QCOMPARE(ViewsTestVault::rootValue(server_, stored.arg(banking)),
                 administrator ? QStringLiteral("5/0") : QStringLiteral("1/1"));
        // The session's own check of Banking's delete right must split the same way.
        QCOMPARE(controller_->checkForRecordPermissionFor(kPermissionDelete, store_->mGroups().value(banking)),
                 administrator);

        // The store keeps the words of another account's write; a new group of his gives none.
        auto changed = std::make_shared<BKGroup>(*store_->mGroups().value(banking));
        changed->setMRecordLevelPermissions(7);
        changed->setMPreferencePermissions(!changed->mPreferencePermissions());
        QCOMPARE(store_->updateGroup(changed), kOTVStatusOK);
        QCOMPARE(ViewsTestVault::rootValue(server_, stored.arg(banking)),
                 administrator ? QStringLiteral("7/1") : QStringLiteral("1/1"));
        // A new group given a word and prevailing. The administrator's is stored as given ("7/1");
        // alice's is stored with none ("0/0").
        auto added = BKGroup::newGroup();
        added->setMGroupName(QStringLiteral("Travel"));
        added->setMRecordLevelPermissions(7);
        added->setMPreferencePermissions(true);
        QCOMPARE(store_->addGroup(added), kOTVStatusOK);
        QCOMPARE(ViewsTestVault::rootValue(server_, stored.arg(added->mGroupUID())),
                 administrator ? QStringLiteral("7/1") : QStringLiteral("0/0"));

        // Any other client under the account: the server refuses the words.
        std::unique_ptr<sql::Connection> client =
            server_.connect(administrator ? server_.admin : TestAccount{kAlice, kAlicePassword});
        std::unique_ptr<sql::Statement> statement(client->createStatement());
        bool refused = false;
        try {
            statement->execute(QStringLiteral("UPDATE vivododadi.GROUPTABLE SET RECORDPERMISSION=7 WHERE UID='%1'")
                                   .arg(banking)
                                   .toStdString());
        } catch (const sql::SQLException&) {
            refused = true;
        }
        QCOMPARE(refused, !administrator);
    }

    // Merging groups takes the group delete bit.
    void mergingGroupsNeedsTheGroupDeleteBit_data()
    {
        QTest::addColumn<int>("groupWord");
        QTest::newRow("edit only") << int(kPermissionEdit);
        QTest::newRow("edit and delete") << int(kPermissionEdit | kPermissionDelete);
    }
    void mergingGroupsNeedsTheGroupDeleteBit()
    {
        QFETCH(int, groupWord);
        Words words;
        words.group = groupWord;
        QVERIFY(buildVault(words));
        QVERIFY(openAs(kAlice, kAlicePassword));
        const bool mayMerge = groupWord & kPermissionDelete;
        BKGroupSettingsPanel& panel = controller_->groupSettingsPanel();
        // Starts opposite to the expectation, so a panel that never appears fails.
        bool mergeOffered = !mayMerge;
        whenVisible(&panel, [&] {
            mergeOffered = panel.mergeTable()->isEnabled();
            // Marks email as merged into Banking. A merge writes one GROUPSUBGROUPTABLE row under
            // Banking, counted below.
            panel.setSubGroup(groupUIDs_.value(QStringLiteral("email")), true);
            panel.customGroupSettingsOK();
        });
        // Opens the group panel on Banking, where the queued steps run.
        editor(true, QStringLiteral("Banking")).editTableEntry();
        QCOMPARE(mergeOffered, mayMerge);
        QCOMPARE(ViewsTestVault::rootValue(server_, QStringLiteral("SELECT COUNT(*) FROM vivododadi.GROUPSUBGROUPTABLE "
                                                                   "WHERE GROUPID='%1'")
                                                        .arg(groupUIDs_.value(QStringLiteral("Banking")))),
                 mayMerge ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The master password is the administrators': a plain user is not offered it, and a write
    // that the server refuses to his account is told as a failure, not as a deleted account;
    // an account that was dropped is still told so.
    void aRefusedWriteIsNoDeletedAccount_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("a write refused by the grants") << false;
        QTest::newRow("a dropped account") << true;
    }
    void aRefusedWriteIsNoDeletedAccount()
    {
        QFETCH(bool, dropped);
        QVERIFY(buildVault(Words{}));
        QVERIFY(openAs(kAlice, kAlicePassword));
        QVERIFY(!controller_->isCommandEnabled(kBKMasterPasswordMenuTag));
        controller_->setMasterPassword();   // called all the same: no panel, nothing written
        QVERIFY(!controller_->masterPasswordPanel()->isVisible());
        int deletedNotices = 0;
        // Counts the notices the store posts when it takes the account to be deleted.
        BKNotificationCenter::defaultCenter().addObserver(kDBUserDeletedNotification, this,
                                                          [&](const BKNotification&) { ++deletedNotices; });
        // Dropping alice as root makes the next write fail because the account is gone, rather
        // than because the grants refuse it.
        if (dropped)
            server_.execAsRoot(QStringLiteral("DROP USER '%1'").arg(kAlice));
        // Calls the store directly. Alice's grants refuse the write in both cases.
        const int status = store_->reEncyptAllDatabaseInformation(QStringLiteral("another master"));
        // Lets queued notifications be delivered before the count is read.
        QCoreApplication::processEvents();
        // Removed before the test returns, because the observer captures deletedNotices by
        // reference.
        BKNotificationCenter::defaultCenter().removeObserversOf(this);
        QVERIFY(status != kOTVStatusOK);
        QCOMPARE(deletedNotices, dropped ? 1 : 0);
        // A termination is requested only after the dropped account's notice.
        QCOMPARE(controller_->isTerminationRequested(), dropped);
    }

    // Pasting into any of the record window's fields with nothing on the clipboard, by the paste
    // keys or Edit > Paste, leaves the field as it was, with or without the Copy right. The
    // clipboard is empty either way a platform shows it: no data at all, or data without any
    // format (X11's clipboard when nobody owns it).
    void pastingAnEmptyClipboardLeavesTheRecordWindowsFields_data()
    {
        QTest::addColumn<int>("field");   // 0: the notes
        QTest::addColumn<bool>("allowed");
        // Field 0 is the notes and 1..kNoOfFields are the value fields. Each is tried with and
        // without Copy: 2 × (kNoOfFields + 1) cases.
        for (int field = 0; field <= kNoOfFields; ++field) {
            for (bool allowed : {false, true})
                QTest::addRow("%s%d, %s", field ? "field " : "notes", field, allowed ? "with Copy" : "without Copy")
                    << field << allowed;
        }
    }
    void pastingAnEmptyClipboardLeavesTheRecordWindowsFields()
    {
        QFETCH(int, field);
        QFETCH(bool, allowed);
        QVERIFY(openWithClipboardClearing(allowed ? kFullDataRights : kFullDataRights & ~kDataPermissionCopy));
        selectInList(QStringLiteral("alpha bank"));
        const std::shared_ptr<OTVRecord> record = controller_->itemPropertiesForTableViewSelectedRow();

        BKDetailsWindowController window(store_.get());
        QStringList before;
        QStringList after;
        whenVisible(&window, [&] {
            QWidget* target = field ? static_cast<QWidget*>(window.valueField(field)) : window.notesView();
            const auto text = [&] {
                return field ? window.valueField(field)->text() : window.notesView()->toPlainText();
            };
            target->setFocus();
            // Nothing selected: an empty paste over a selection rightly takes it away.
            field ? window.valueField(field)->end(false) : window.notesView()->moveCursor(QTextCursor::End);
            // Three paste routes: Ctrl+V, Shift+Insert and the controller's Edit > Paste.
            const std::vector<std::function<void()>> pastes = {
                [&] { QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier); },
                [&] { QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier); },
                [&] { controller_->paste(); },
            };
            // Each route runs once with the clipboard cleared and once with an empty QMimeData,
            // which the clipboard takes over. That gives six readings before and six after.
            for (bool noData : {true, false}) {
                for (const std::function<void()>& paste : pastes) {
                    if (noData)
                        QGuiApplication::clipboard()->clear();
                    else
                        QGuiApplication::clipboard()->setMimeData(new QMimeData);
                    before.append(text());
                    paste();
                    QCoreApplication::processEvents();
                    after.append(text());
                }
            }
            window.detailPanelCancel();
        });
        int operation = kDetailsEdit;
        window.orderFrontDetailsWindowWithInfo(record, &operation);

        // Six readings prove every route ran in both clipboard states.
        QCOMPARE(after.size(), 6);
        QCOMPARE(after, before);
    }

private:
    // A new vault (ViewsTestVault's records, a second copy of "Router", and a new account alice
    // with `words`, member of the three groups), made by the administrator.
    bool buildVault(const Words& words)
    {
        // Dropping alice first lets addUser below create her afresh with words. IF EXISTS covers
        // the first build of the run.
        server_.execAsRoot(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(kAlice));
        std::unique_ptr<TemporarySettings> settings;
        std::unique_ptr<OTVDataBase> admin;
        std::unique_ptr<ViewsTestVault> vault;
        // startSession fills the three locals. They are destroyed when this function returns, so
        // the administrator's session is gone before any openAs.
        if (!ViewsTestVault::startSession(server_, settings, admin, vault))
            return false;
        // Adds a copy of Router, so the vault holds two records with Router's contents.
        if (admin->addRecord(OTVRecord::copyRecord(*vault->records["Router"])) != kOTVStatusOK)
            return false;
        // A web login with an address and a password.
        auto shop = OTVRecord::createRecord();
        shop->setMGroup(vault->groups["Banking"]);
        shop->setMType(admin->mTypes().value(kWebLoginUID));
        shop->setValue(1, QStringLiteral("Web shop"));
        shop->setValue(3, QStringLiteral("shop secret"));
        shop->setValue(4, QStringLiteral("www.shop.example"));
        // mType stays empty if the vault lacks the web login type, so that case fails the build
        // instead of adding an untyped record.
        if (!shop->mType() || admin->addRecord(shop) != kOTVStatusOK)
            return false;
        auto alice = OTVUser_Admin::createUser();
        alice->setMUsername(kAlice);
        alice->setMPassword(kAlicePassword);
        alice->setMGroupPermissionsBit(quint16(words.group));
        alice->setMTypePermissionsBit(quint16(words.type));
        alice->setMRecordPermissionsBit(quint16(words.record));
        alice->setMDataPermissionsBit(quint16(words.data));
        QStringList groups;
        groupUIDs_.clear();
        // Alice is made a member of every group in the vault, and groupUIDs_ maps each group name
        // to its UID.
        for (const auto& [name, group] : vault->groups) {
            groups.append(group->mGroupUID());
            groupUIDs_.insert(QString::fromStdString(name), group->mGroupUID());
        }
        alice->setMUsersGroupArray(groups);
        if (admin->addUser(alice) != kOTVStatusOK)
            return false;
        // Filled only from the vault's own records, so recordUIDs_ has no entry for Web shop or
        // the Router copy.
        recordUIDs_.clear();
        for (const auto& [title, record] : vault->records)
            recordUIDs_.insert(QString::fromStdString(title), record->mRecordUID());
        typeUIDs_.clear();
        for (const auto& [name, type] : vault->types)
            typeUIDs_.insert(QString::fromStdString(name), type->mTypeUID());
        return true;
    }

    // The group's record word, prevailing over its members' own.
    void groupWordPrevails(const QString& group, int word)
    {
        server_.execAsRoot(QStringLiteral("UPDATE vivododadi.GROUPTABLE SET RECORDPERMISSION=%1, "
                                          "GROUPPERMISSIONPREVAILS=1 WHERE UID='%2'")
                               .arg(word)
                               .arg(groupUIDs_.value(group)));
    }

    // A session of `user` over the vault, in the list view of `group`, with scripted panels.
    bool openAs(const QString& user, const QString& password, const QString& group = QStringLiteral("Banking"))
    {
        settings_ = std::make_unique<TemporarySettings>();
        store_ = std::make_unique<OTVDataBase>();
        // All three steps must report OK; the first failure returns false before any controller is
        // built.
        if (store_->startConnectionToServer(StoreConnectRequest(server_, TestAccount{user, password})) != kOTVStatusOK
            || store_->initUserDetails(user, password) != kOTVStatusOK || store_->loadDataBase(false) != kOTVStatusOK)
            return false;
        // Set before the controller is built, so the views open on that group.
        store_->getCurrentUser()->setMCurrentGroup(groupUIDs_.value(group));
        controller_ = std::make_unique<BKController>(*store_);
        alerts_ = std::make_unique<RecordingAlertPresenter>();
        auto prompts = std::make_unique<ScriptedExchangePrompts>();
        // Kept as a raw pointer before ownership moves to the controller, so tests can queue
        // answers afterwards.
        prompts_ = prompts.get();
        controller_->setExchangePrompts(std::move(prompts));
        controller_->applicationWillFinishLaunching();
        controller_->updateApplicationViews();
        controller_->mainWindow()->show();
        // Every session starts in the list view, which selectInList and the list-based checks rely
        // on.
        controller_->changeView(BKMainWindowViews::kListViewTag);
        return true;
    }

    // A session of alice, whose data word is `data`, with her clipboard clearing armed.
    bool openWithClipboardClearing(int data)
    {
        Words words;
        words.data = data;
        // Builds a fresh vault first, so every other word stays full and only the data word
        // differs.
        if (!buildVault(words) || !openAs(kAlice, kAlicePassword))
            return false;
        armClipboardClearing();
        return true;
    }

    // The user's clipboard clearing, on with a delay, watched as the main window does.
    void armClipboardClearing()
    {
        const std::shared_ptr<OTVUser> user = store_->getCurrentUser();
        user->setMClearClipboardState(true);
        user->setMClipBoardOnExit(false);
        // A five-minute delay keeps a clearing pending long enough for the test to see it.
        controller_->applyClipboardClearMinutes(5);
        controller_->startIdleAndClipboardWatch();
    }

    // Opens the text field's own context menu on `target` (the field, or a text view's viewport)
    // and triggers its item named `name`; whether the item was enabled.
    static bool runFieldMenuItem(QWidget* target, const QString& name)
    {
        const QPoint at = target->rect().center();
        // A mouse context-menu event at the target's centre, with its global position, as a right
        // click would send.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        // Reads the menu the event opened as the active popup. With no popup, the item counts as
        // not offered.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        QAction* item = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->objectName() == name)
                item = action;
        }
        // An item that is missing counts as not offered, the same as a disabled one.
        const bool enabled = item && item->isEnabled();
        if (item)
            item->trigger();
        // Closed whether or not an item ran, so no popup is left open for later events.
        menu->close();
        return enabled;
    }

    // Makes the row titled title the current and only selected row, then asserts the controller
    // sees it. A QVERIFY here returns only from this helper, so the caller goes on after a
    // failure, with the test already marked failed.
    void selectInList(const QString& title)
    {
        BKMainWindowViews* views = controller_->mainWindowViews();
        BKTableView* table = views->listViewTypesTable();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (views->listModel()->record(row)->value(1) == title)
                table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        const std::shared_ptr<OTVRecord> selected = controller_->itemPropertiesForTableViewSelectedRow();
        QVERIFY(selected);
        QCOMPARE(selected->value(1), title);
        // Refreshes the command states, so callers read enabled states for the new selection.
        controller_->refreshCommandStates();
    }

    BKCategoryEditWindowController& editor(bool groups, const QString& entry)
    {
        // Puts the shared category editor in group or type mode through the sender text it takes,
        // then selects the row whose first cell equals entry.
        BKCategoryEditWindowController& editor = controller_->categoryEditWindowController();
        editor.setModeForSender(groups ? QStringLiteral("Edit Groups...") : QStringLiteral("Edit Types..."), 0);
        for (int row = 0; row < editor.tableView()->model()->rowCount(); ++row) {
            if (editor.tableView()->model()->index(row, 0).data().toString() == entry)
                editor.selectRow(row);
        }
        return editor;
    }

    // Whether the command's menu item, context-menu item or button is enabled.
    bool offered(const QString& command)
    {
        // Maps command names to the menu tags whose enabled state counts as offered. The command
        // names the branches below handle are not in the map.
        const QHash<QString, int> tags = {
            {"add record", kBKAddRecordMenuTag},       {"edit record", kBKEditRecordMenuTag},
            {"delete record", kBKDeleteRecordMenuTag}, {"duplicate record", kBKDuplicateRecordMenuTag},
            {"customise record", kBKCustomizeMenuTag}, {"add attachment", kBKAttachmentMenuTag},
            {"move to type", kBKContextTypeTag},
            {"find duplicates", kBKFindDuplicatesMenuTag}, {"new group", kBKNewGroupMenuTag},
            {"new type", kBKNewTypeMenuTag},           {"copy field", kBKCopyField1MenuTag},
            {"print record", kBKPrintRecordMenuTag},   {"print list", kBKPrintListMenuTag},
            {"export", kBKExportCSVMenuTag},           {"import", kBKImportCSVMenuTag},
            {"restore", kBKRestoreMenuTag},
        };
        if (command == QLatin1String("export")) {
            // Its sub-menu goes with it.
            const QMenu* sub = controller_->mainWindow()->findChild<QMenu*>(QStringLiteral("&File/Export"));
            // A missing Export sub-menu counts as disagreement too. The inverted answer then fails
            // the caller whichever result was expected.
            if (!sub || sub->menuAction()->isEnabled() != controller_->isCommandEnabled(kBKExportCSVMenuTag))
                return !controller_->isCommandEnabled(kBKExportCSVMenuTag);
        }
        // Group and type edit and delete are read from the category editor's buttons, each on the
        // entry run later acts on.
        if (command == QLatin1String("edit group"))
            return editor(true, QStringLiteral("Banking")).editButton()->isEnabled();
        if (command == QLatin1String("delete group"))
            return editor(true, QStringLiteral("email")).deleteButton()->isEnabled();
        if (command == QLatin1String("edit type"))
            return editor(false, QStringLiteral("Card")).editButton()->isEnabled();
        if (command == QLatin1String("delete type"))
            return editor(false, QStringLiteral("Server")).deleteButton()->isEnabled();
        if (command.startsWith(QLatin1String("web login")))
            return controller_->isCommandEnabled(kBKWebLoginMenuTag);
        // Backup has no menu item of its own, so the session's data-permission check stands for
        // it.
        if (command.startsWith(QLatin1String("backup")))
            return controller_->checkForDataPermissionFor(kDataPermissionBackup);
        // An unknown command maps to tag 0.
        const int tag = tags.value(command);
        bool enabled = controller_->isCommandEnabled(tag);
        // The same command in the record context menu.
        const QHash<int, int> contextTags = {{kBKEditRecordMenuTag, kBKContextEditTag},
                                             {kBKDeleteRecordMenuTag, kBKContextDeleteTag},
                                             {kBKDuplicateRecordMenuTag, kBKContextDuplicateTag},
                                             {kBKCustomizeMenuTag, kBKContextCustomizeTag},
                                             {kBKAttachmentMenuTag, kBKContextAttachmentTag},
                                             {kBKPrintRecordMenuTag, kBKContextPrintTag}};
        if (contextTags.contains(tag)) {
            // Fetched before the refresh, so the context menu's items are set for the current
            // selection.
            QMenu* menu = controller_->itemContextualMenu();
            controller_->refreshCommandStates();
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == contextTags.value(tag) && action->isEnabled() != enabled)
                    return !enabled;   // the two disagree: fails whichever way is expected
            }
        }
        if (tag == kBKNewTypeMenuTag) {
            // The column view's type add button goes with New Type.
            controller_->refreshCommandStates();
            if (controller_->recordButtons()->typeAddButton()->isEnabled() != enabled)
                return !enabled;
        }
        if (tag == kBKCopyField1MenuTag) {
            // The details pane's copy buttons go with the Copy items.
            BKImageView* button = controller_->detailsView()->copyImageButton();
            if (button->isEnabled() != enabled)
                return !enabled;
        }
        return enabled;
    }

    void run(const QString& command)
    {
        OTVDataBase& store = *store_;
        // Installs a details-window runner that sets the operation to op and returns answer's
        // record, so no record window is shown.
        const auto window = [this](int op, std::function<std::shared_ptr<OTVRecord>(const std::shared_ptr<OTVRecord>&)> answer) {
            controller_->setDetailsWindowRunner([op, answer](const std::shared_ptr<OTVRecord>& info, int* operation,
                                                             const BKDetailsAnswerWriter&) {
                *operation = op;
                return answer(info);
            });
        };
        if (command == QLatin1String("add record")) {
            // The new record gets the Login type and the title "new one".
            window(0, [&store, this](const std::shared_ptr<OTVRecord>& info) {
                info->setMType(store.mTypes().value(typeUIDs_.value(QStringLiteral("Login"))));
                info->setValue(1, QStringLiteral("new one"));
                return info;
            });
            controller_->addItemsToDetail();
        } else if (command == QLatin1String("edit record")) {
            window(1, [](const std::shared_ptr<OTVRecord>& info) {
                // Edits a copy rather than the record the session holds, and returns the copy.
                auto edited = std::make_shared<OTVRecord>(*info);
                edited->setValue(2, QStringLiteral("changed"));
                return edited;
            });
            controller_->editItemDoubleAction();
        } else if (command == QLatin1String("delete record")) {
            alerts_->answers = {kBKAlertAlternateReturn};
            controller_->deleteSelected();
        } else if (command == QLatin1String("duplicate record")) {
            // Returns the record unchanged, so only the duplicate itself changes the vault.
            window(2, [](const std::shared_ptr<OTVRecord>& info) { return info; });
            controller_->duplicateItem();
        } else if (command == QLatin1String("customise record")) {
            BKTypeSettingsPanel& panel = controller_->typeSettingsPanel();
            whenVisible(&panel, [&panel] {
                panel.labelField(3)->setText(QStringLiteral("PIN"));
                panel.customSettingsOK();
            });
            controller_->displayFieldCustomizePanel();
        } else if (command == QLatin1String("add attachment")) {
            const QString path = files_.filePath(QStringLiteral("note.txt"));
            QFile file(path);
            // A failure here returns from run only, with the test already marked failed.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("inside") == 6);
            file.close();
            // The file chooser hands back the note file, so no dialog is shown.
            controller_->setFileChooser([path](QWidget*, bool, const QString&, const QString&) { return path; });
            controller_->attachmentAction();
        } else if (command == QLatin1String("move to type")) {
            controller_->contextTypeMenuChanged(typeUIDs_.value(QStringLiteral("Server")));
        } else if (command == QLatin1String("find duplicates")) {
            QDialog* sheet = controller_->dedupeSheet();
            // Presses the sheet's yes button as soon as it shows.
            whenVisible(sheet, [sheet] { sheet->findChild<QAbstractButton*>(QStringLiteral("yesButton"))->click(); });
            controller_->deDupe();
        } else if (command == QLatin1String("new group")) {
            BKGroupSettingsPanel& panel = controller_->groupSettingsPanel();
            whenVisible(&panel, [&panel] {
                panel.nameField()->setText(QStringLiteral("Travel"));
                panel.customGroupSettingsOK();
            });
            controller_->addGroups();
        } else if (command == QLatin1String("edit group")) {
            BKGroupSettingsPanel& panel = controller_->groupSettingsPanel();
            whenVisible(&panel, [&panel] {
                panel.nameField()->setText(QStringLiteral("Bank"));
                panel.customGroupSettingsOK();
            });
            editor(true, QStringLiteral("Banking")).editTableEntry();
        } else if (command == QLatin1String("delete group")) {
            // Two answers, one for each question the delete may ask.
            alerts_->answers = {kBKAlertAlternateReturn, kBKAlertAlternateReturn};
            editor(true, QStringLiteral("email")).deleteSelectedTableEntry();
        } else if (command == QLatin1String("new type")) {
            BKTypeSettingsPanel& panel = controller_->typeSettingsPanel();
            whenVisible(&panel, [&panel] {
                panel.nameField()->setText(QStringLiteral("Wifi"));
                panel.customSettingsOK();
            });
            controller_->addTypes();
        } else if (command == QLatin1String("edit type")) {
            BKTypeSettingsPanel& panel = controller_->typeSettingsPanel();
            whenVisible(&panel, [&panel] {
                panel.labelField(2)->setText(QStringLiteral("Number"));
                panel.customSettingsOK();
            });
            // The panel asks whether to change a type in use: its default button does.
            editor(false, QStringLiteral("Card")).editTableEntry();
        } else if (command == QLatin1String("delete type")) {
            alerts_->answers = {kBKAlertAlternateReturn, kBKAlertAlternateReturn};
            editor(false, QStringLiteral("Server")).deleteSelectedTableEntry();
        } else if (command == QLatin1String("copy field")) {
            controller_->copyFieldValue(kBKCopyField1MenuTag);
        } else if (command.startsWith(QLatin1String("web login"))) {
            controller_->webLogin();
        } else if (command == QLatin1String("print record")) {
            controller_->printRecord();
        } else if (command == QLatin1String("print list")) {
            controller_->print();
        } else if (command == QLatin1String("export")) {
            // Written to out.csv, which counts as a file trace and is removed by cleanup.
            prompts_->exportAnswers = {exportTo(files_.filePath(QStringLiteral("out.csv")), 0)};
            controller_->exportSelectedFile(kExportCSVTag);
        } else if (command == QLatin1String("import")) {
            // The import and the restore both read the seed file written in initTestCase.
            prompts_->openAnswers = {seedFile_};
            controller_->importSelectedFile(kImportCSVTag);
        } else if (command == QLatin1String("restore")) {
            prompts_->openAnswers = {seedFile_};
            alerts_->answers = {kBKAlertAlternateReturn};
            controller_->importSelectedFile(kRestoreTag);
        } else if (command.startsWith(QLatin1String("backup"))) {
            // Backs up to out.vrx. The password pair is queued for the backup's password prompt.
            prompts_->exportAnswers = {exportTo(files_.filePath(QStringLiteral("out.vrx")))};
            prompts_->exportPasswords = {{QStringLiteral("backup pw"), QStringLiteral("backup pw")}};
            alerts_->answers = {kBKAlertDefaultReturn};   // Backup, where it is offered
            editor(true, QStringLiteral("email")).deleteSelectedTableEntry();
        } else {
            // A command name with no branch fails the case, so a new row cannot pass without
            // running anything.
            QFAIL(qPrintable(command));
        }
    }

    // The alert's three button titles, used to find whether Backup was offered.
    static QStringList alertButtons(const BKAlert& alert)
    {
        return {alert.defaultButton, alert.alternateButton, alert.otherButton};
    }

    // What the server holds of the vault's content (not the view counts, which selecting a
    // record raises), read as root.
    QString vaultState() const
    {
        // Read over its own root connection, so the result does not depend on the session's
        // grants.
        std::unique_ptr<sql::Connection> root = server_.connect(server_.root);
        std::unique_ptr<sql::Statement> statement(root->createStatement());
        QStringList state;
        // The first query gives the record count and an XOR of a CRC per record; XOR does not
        // depend on row order. The second gives one checksum row for each of the other tables.
        const char* const queries[] = {
            "SELECT COUNT(*), BIT_XOR(CRC32(CONCAT_WS('|', RECORDID, TYPEUID, GROUPUID, MD5(CONCAT_WS('|', FIELD1, "
            "FIELD2, FIELD3, FIELD4, FIELD5, FIELD6, FIELD7, FIELD8, FIELD9, FIELD10, NOTE)), HASATTACHMENT, "
            "HASCUSTOMFIELD))) FROM vivododadi.RECORDTABLE",
            "CHECKSUM TABLE vivododadi.GROUPTABLE, vivododadi.TYPETABLE, vivododadi.CUSTOMTYPETABLE, "
            "vivododadi.ATTACHMENTTABLE, vivododadi.USERGROUPTABLE, vivododadi.GROUPSUBGROUPTABLE",
        };
        for (const char* query : queries) {
            std::unique_ptr<sql::ResultSet> rows(statement->executeQuery(query));
            // Each row becomes "first column=second column": the count and the XOR for records,
            // and the table name and its checksum for the others.
            while (rows->next())
                state.append(QString::fromStdString(rows->getString(1)) + QLatin1Char('=')
                             + QString::fromStdString(rows->getString(2)));
        }
        // The rows are joined with semicolons, so any change to any table makes the whole string
        // differ.
        return state.join(QLatin1Char(';'));
    }

    // Filled from the environment in initTestCase and used for every root query and connection.
    TestServer server_;
    // Holds the seed file and every out* trace for the whole run.
    QTemporaryDir files_;
    QString seedFile_;
    // Group name to UID, refilled by each buildVault and used by openAs and the root updates.
    QHash<QString, QString> groupUIDs_;
    QHash<QString, QString> typeUIDs_;
    QHash<QString, QString> recordUIDs_;
    std::unique_ptr<TemporarySettings> settings_;
    std::unique_ptr<OTVDataBase> store_;
    std::unique_ptr<BKController> controller_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    // Points to the prompts object owned by controller_, valid from openAs until cleanup resets
    // the controller.
    ScriptedExchangePrompts* prompts_ = nullptr;
    // Cleared in the case that reads it, before the web login runs.
    UrlRecorder urls_;
};

// Generates main, which creates the application object before the first test and then runs every
// slot.
QTEST_MAIN(PermissionWordsTest)
#include "PermissionWordsTest.moc"

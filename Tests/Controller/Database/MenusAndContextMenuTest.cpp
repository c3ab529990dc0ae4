// The main menu's command enabling, the record buttons under the views (enabled by the same
// rules), the record context menu and its moves, the counting of viewed records, and the
// windows and commands of the menus beside the record commands (the event-log window, the About
// box, Page Setup, Close, Clear Clipboard and the groups and types editors), against a real
// server.
#include "../ControllerTestSupport.h"
#include "VaultSessionTest.h"
#include "ViewsTestVault.h"

#include "Controller/BKCategoryEditWindowController.h"
#include "Controller/BKController.h"
#include "Controller/BKEventLoggerWindowController.h"
#include "Controller/BKMainWindowViews.h"
#include "Controller/BKMenuTable.h"
#include "Controller/BKRecordButtons.h"
#include "Controller/BKTypeSettingsPanel.h"
#include "Customization/BKDetailsView.h"
#include "Customization/BKImageView.h"
#include "Customization/BKTableView.h"
#include "Model/BKEventLogTableModel.h"
#include "Model/OTVUID.h"
#include "Support/TemporarySettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// Each test drives the controller against a real server. VaultSessionTest supplies server_,
// store_, vault_, alerts_ and the controller, and they are rebuilt around every test by init and
// cleanup. The private helpers select rows in whichever view is shown, read the event-log table
// and the context menu's ticks, and run the groups and types editors. They all go through views_,
// which is the controller's main-window views as cached in init.
class MenusAndContextMenuTest : public VaultSessionTest {
    Q_OBJECT

private slots:
    // This runs once for the whole class. If TestServer::fromEnvironment cannot set up server_,
    // the QVERIFY fails initTestCase, and QtTest then runs none of the tests.
    void initTestCase() { QVERIFY(TestServer::fromEnvironment(&server_)); }

    // This runs before every test. It starts a session, then stores Banking as the current user's
    // group on the server, and only then builds the controller. The tests below expect Banking to
    // be the group the views show, with its records Visa, alpha bank and zeta portal.
    void init()
    {
        QVERIFY(startVaultSession());
        store_->getCurrentUser()->setMCurrentGroup(vault_->groups["Banking"]->mGroupUID());
        store_->getCurrentUser()->setMRecordPermissionsBit(7);
        // The save must report kOTVStatusOK. A failed save stops the test here instead of letting
        // it run on with some other group chosen.
        QCOMPARE(store_->saveCurrentGroupForUser(*store_->getCurrentUser()), int(kOTVStatusOK));
        newController();
        // The views are filled before the window shows, and views_ is read only once they exist.
        controller_->updateApplicationViews();
        controller_->mainWindow()->show();
        views_ = controller_->mainWindowViews();
        // This clears the clipboard, so Paste and Clear Clipboard never see text left by an
        // earlier test.
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        // This runs after every test, whether it passed or failed, so the next init starts a fresh
        // session.
        endVaultSession();
    }

    // Each row gives a view index (0 column, 1 list, 2 tree, as select() uses them), the titles to
    // select, the clipboard text, and the tags that must be enabled and disabled. In every row the
    // command for the view already shown is disabled and the other two views' commands stay
    // enabled.
    void commandsFollowTheViewTheSelectionAndTheClipboard_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QList<int>>("disabled");
        // These are the commands that need exactly one record. Rows append further tags to this
        // list with +. The Copy Field items are addressed as kBKCopyField1MenuTag plus an offset,
        // so +1 is Field 2 and +2 is Field 3.
        const QList<int> single{kBKEditRecordMenuTag,  kBKDuplicateRecordMenuTag, kBKCustomizeMenuTag,
                                kBKPrintRecordMenuTag, kBKAttachmentMenuTag,      kBKDeleteRecordMenuTag,
                                kBKCopyMenuTag,        kBKCopyGroupMenuTag,       kBKCopyField1MenuTag};
        // With nothing selected in the list, only whole-view commands such as Select All and the
        // other views are on. Cut, Paste and Copy Notes stay off with the clipboard empty.
        QTest::newRow("list, nothing selected")
            << 1 << QStringList{} << "" << QList<int>{kBKSelectAllMenuTag, kBKColumnViewMenuTag, kBKTreeViewMenuTag}
            << (single + QList<int>{kBKListViewMenuTag, kBKPasteMenuTag, kBKCutMenuTag, kBKCopyNotesMenuTag});
        // One record in the list enables every single-record command plus Copy Notes. AutoFill,
        // Paste and the third field's copy item stay off for alpha bank.
        QTest::newRow("list, one record")
            << 1 << QStringList{"alpha bank"} << "" << (single + QList<int>{kBKCopyNotesMenuTag})
            << QList<int>{kBKWebLoginMenuTag, kBKPasteMenuTag, kBKCopyField1MenuTag + 2};
        // Three records leave only the commands that work on many records, Copy and Delete. Each
        // command that edits or acts on one record goes off.
        QTest::newRow("list, three records")
            << 1 << QStringList{"alpha bank", "Visa", "zeta portal"} << ""
            << QList<int>{kBKCopyMenuTag, kBKDeleteRecordMenuTag}
            << QList<int>{kBKEditRecordMenuTag, kBKDuplicateRecordMenuTag, kBKCustomizeMenuTag, kBKPrintRecordMenuTag,
                          kBKAttachmentMenuTag, kBKWebLoginMenuTag, kBKCutMenuTag};
        // Clipboard text that starts with the 3.0 vRX header enables Paste in the column view.
        // Select All and the column-view command are off there.
        QTest::newRow("column, one record, vRX 3.0 text")
            << 0 << QStringList{"Visa"} << "Ostrevin vRX File -v3.0\tdata" << (single + QList<int>{kBKPasteMenuTag})
            << QList<int>{kBKSelectAllMenuTag, kBKColumnViewMenuTag, kBKCopyNotesMenuTag};
        // The same header with 4.0 leaves Paste off. So Paste follows the header's version, not
        // just the header's presence.
        QTest::newRow("column, vRX 4.0 text offers no paste")
            << 0 << QStringList{} << "Ostrevin vRX File -v4.0\tdata" << QList<int>{kBKListViewMenuTag}
            << (single + QList<int>{kBKPasteMenuTag});
        // "<type>" selects the first type row of the tree (see select()). The row can be copied,
        // but no record command applies to it.
        QTest::newRow("tree, type row") << 2 << QStringList{"<type>"} << "" << QList<int>{kBKCopyMenuTag}
                                        << QList<int>{kBKEditRecordMenuTag, kBKDeleteRecordMenuTag,
                                                      kBKDuplicateRecordMenuTag, kBKAttachmentMenuTag};
        // A record row in the tree behaves like one record in the list. The tree-view command is
        // off because the tree is the current view.
        QTest::newRow("tree, record row") << 2 << QStringList{"Visa"} << "" << single << QList<int>{kBKTreeViewMenuTag};
    }
    // The clipboard is set before changeView and select, so that the explicit refreshCommandStates
    // reads all three at once. Each failure prints the offending tag number.
    void commandsFollowTheViewTheSelectionAndTheClipboard()
    {
        QFETCH(int, view);
        QFETCH(QStringList, selected);
        QFETCH(QString, clipboard);
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, disabled);
        QGuiApplication::clipboard()->setText(clipboard);
        controller_->changeView(view);
        select(view, selected);
        controller_->refreshCommandStates();
        for (int tag : enabled)
            QVERIFY2(controller_->menuAction(tag)->isEnabled(), qPrintable(QString::number(tag)));
        for (int tag : disabled)
            QVERIFY2(!controller_->menuAction(tag)->isEnabled(), qPrintable(QString::number(tag)));
    }

    // Before any selection the first copy item carries the plain label "Field 1". Once zeta portal
    // is selected, a filled field's item gains the "Copy " prefix, while its empty field 2 keeps
    // "Field 2" and is disabled. The titles therefore come from the selected record's own fields.
    void theCopyItemsAreTitledFromTheSelectedRecord()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        controller_->refreshCommandStates();
        QCOMPARE(controller_->menuAction(kBKCopyField1MenuTag)->text(), QStringLiteral("Field 1"));
        select(1, {"zeta portal"});
        controller_->refreshCommandStates();
        QCOMPARE(controller_->menuAction(kBKCopyGroupMenuTag)->text(), QStringLiteral("Copy Group"));
        // Field 2 is empty: no Copy, and the plain label.
        QCOMPARE(controller_->menuAction(kBKCopyField1MenuTag + 1)->text(), QStringLiteral("Field 2"));
        QVERIFY(!controller_->menuAction(kBKCopyField1MenuTag + 1)->isEnabled());
        QVERIFY(controller_->menuAction(kBKCopyField1MenuTag)->text().startsWith(QStringLiteral("Copy ")));
    }

    // isCommandEnabled is asked directly, with no refreshCommandStates. Once the main window is
    // hidden it answers false even for Help, and for Edit, which was enabled a moment before.
    void onlyHelpWhileThePrintPanelIsUpAndNothingWithTheWindowHidden()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"Visa"});
        QVERIFY(controller_->isCommandEnabled(kBKEditRecordMenuTag));
        controller_->mainWindow()->hide();
        QVERIFY(!controller_->isCommandEnabled(kBKEditRecordMenuTag));
        QVERIFY(!controller_->isCommandEnabled(kBKHelpMenuTag));
    }

    // extendMenuForEvent answers null for a point under no row, and answers the context menu for a
    // point on a row. checked() then reads which items of the Type and Group submenus are ticked.
    void theContextMenuTicksTheRecordsTypeAndGroup()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        auto* list = views_->listViewTypesTable();
        // A point 5 px in from the left and 2 px above the viewport's bottom lies past the few
        // rows of this vault, so no menu is offered.
        QVERIFY(!controller_->extendMenuForEvent(list, QPoint(5, list->viewport()->height() - 2)));
        const int alpha = rowOf("alpha bank");
        // The centre of the row's column-1 cell is a point surely inside that row.
        QMenu* menu = controller_->extendMenuForEvent(list, list->visualRect(list->model()->index(alpha, 1)).center());
        QVERIFY(menu);
        QCOMPARE(checked(kBKContextTypeTag), QStringList{"Login"});
        QCOMPARE(checked(kBKContextGroupTag), QStringList{"Banking"});
        // The list extends its selection: Login and Card share no name, so no type is ticked.
        const int visa = rowOf("Visa");
        // The second call lands on a row outside the current selection. It adds that row, so two
        // rows end up selected instead of one replacing the other.
        controller_->extendMenuForEvent(list, list->visualRect(list->model()->index(visa, 1)).center());
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
        QCOMPARE(checked(kBKContextTypeTag), QStringList{});
    }

    // The context menu's order, with its one separator after Customize Fields; Add Attachment
    // only for a single record, as in the Item menu.
    void theContextMenuOffersTheAttachmentForOneRecordOnly_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one record") << QStringList{"Visa"} << true;
        QTest::newRow("three records") << QStringList{"alpha bank", "Visa", "zeta portal"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    // The menu's action titles are collected, with "-" standing for a separator, and compared in
    // order. The last action, Add Attachment, must agree in enabled state with the main menu's
    // kBKAttachmentMenuTag after the same refresh.
    void theContextMenuOffersTheAttachmentForOneRecordOnly()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, offered);
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, selected);
        QMenu* menu = controller_->itemContextualMenu();
        // The refresh comes after itemContextualMenu(), so the menu's actions carry the states for
        // the selection made above.
        controller_->refreshCommandStates();
        QStringList titles;
        for (QAction* action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(titles, (QStringList{"Edit Item", "Type", "Group", "Customize Fields", "-", "Delete", "Duplicate",
                                      "Export/Email vRX", "Print...", "AutoFill", "Add Attachment"}));
        // This is Add Attachment, since the order compared just above puts it last.
        QAction* attachment = menu->actions().last();
        QCOMPARE(attachment->isEnabled(), offered);
        QCOMPARE(attachment->isEnabled(), controller_->menuAction(kBKAttachmentMenuTag)->isEnabled());
    }

    // A right click on a row outside a multiple selection adds the row to it.
    void aRightClickAddsTheRowToTheSelection()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        // The window is made active and awaited, so the mouse and context-menu events below reach
        // an active window.
        QApplication::setActiveWindow(controller_->mainWindow());
        QVERIFY(QTest::qWaitForWindowActive(controller_->mainWindow()));
        // alpha bank and Visa form the multiple selection. The right click then goes to zeta
        // portal, which lies outside it.
        select(1, {"alpha bank", "Visa"});
        auto* list = views_->listViewTypesTable();
        QMenu* menu = controller_->itemContextualMenu();
        bool menuShown = false;
        // The callback notes that the menu appeared and closes it, so the right click's menu does
        // not stay open and stall the test.
        whenVisible(menu, [&] {
            menuShown = true;
            menu->close();
        });
        const QPoint row = list->visualRect(list->model()->index(rowOf("zeta portal"), 1)).center();
        // What the platform sends for a right click: the press, then the context menu event.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, row);
        QContextMenuEvent request(QContextMenuEvent::Mouse, row, list->viewport()->mapToGlobal(row));
        QApplication::sendEvent(list->viewport(), &request);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row);
        // QTRY_VERIFY keeps processing events until the menu has shown, up to its default timeout.
        QTRY_VERIFY(menuShown);
        QStringList selected;
        // Selected rows are mapped back to records through the list model. value(1) is the title,
        // the same slot that select() and addWebLoginRecord use.
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            selected.append(views_->listModel()->record(index.row())->value(1));
        // The sort makes the comparison independent of selection order. QString sorting is
        // case-sensitive, so "Visa" with its capital V comes before "alpha bank".
        selected.sort();
        QCOMPARE(selected, (QStringList{"Visa", "alpha bank", "zeta portal"}));
    }

    // Every command of the menu table is offered from the moment the window shows (at login,
    // after the lock hid it), so that its shortcut works before any menu has been opened.
    void theShortcutsWorkFromTheFirstMoment()
    {
        QMainWindow* window = controller_->mainWindow();
        window->hide();
        // With the window hidden, a refresh turns even Lock off. This is the state the window is
        // in at login or after a lock.
        controller_->refreshCommandStates();
        QVERIFY(!controller_->menuAction(kBKLockMenuTag)->isEnabled());
        window->show();
        // Nothing refreshes the commands after show(), yet every table entry must already match.
        // An entry without an action must be disabled, and one with an action must follow
        // isCommandEnabled.
        for (const BKMenuEntry& entry : BKMainMenuTable()) {
            QVERIFY2(controller_->menuAction(entry.tag)->isEnabled() ==
                         (entry.action && controller_->isCommandEnabled(entry.tag)),
                     qPrintable(QString::number(entry.tag)));
        }
        QVERIFY(controller_->menuAction(kBKLockMenuTag)->isEnabled());
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The shortcut depends on the starting view. From the list, Ctrl+3 must reach the tree;
        // from any other view, Ctrl+2 must reach the list.
        const bool inList = views_->currentView() == BKMainWindowViews::kListViewTag;
        QTest::keyClick(window, inList ? Qt::Key_3 : Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(views_->currentView(),
                 int(inList ? BKMainWindowViews::kTreeViewTag : BKMainWindowViews::kListViewTag));
    }

    // Two selected records are moved to Servers after Visa's row was deleted on the server. One
    // alert is raised for the refused Visa. alpha bank moves both in the store and on the server,
    // while Visa stays in Banking in the store.
    void aMoveStoresTheRecordAndARefusedOneChangesNothing()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"alpha bank", "Visa"});
        const QString alphaUID = vault_->records["alpha bank"]->mRecordUID();
        const QString visaUID = vault_->records["Visa"]->mRecordUID();
        // Another client removed Visa: its move is refused, alpha bank's still goes through.
        server_.execAsRoot(QStringLiteral("DELETE FROM vivododadi.RECORDTABLE WHERE RECORDID='%1'").arg(visaUID));
        controller_->contextCategoryMenuChanged(vault_->groups["Servers"]->mGroupUID());
        // The move raises exactly one alert, the reload request, rather than one per record.
        QCOMPARE(alertLines(*alerts_),
                 QStringList{"Ostrevin Darovazivu Alert! | Operation failed. Please reload the database first. | OK"});
        QCOMPARE(store_->getRecordForUID(alphaUID)->mGroup()->mGroupName(), QStringLiteral("Servers"));
        QCOMPARE(store_->getRecordForUID(visaUID)->mGroup()->mGroupName(), QStringLiteral("Banking"));
        QCOMPARE(rootValue(QStringLiteral("SELECT GROUPUID FROM vivododadi.RECORDTABLE WHERE RECORDID='%1'").arg(alphaUID)),
                 vault_->groups["Servers"]->mGroupUID());
        // The list still shows Banking. alpha bank left it with the move, while Visa is still
        // listed because the store kept it.
        QCOMPARE(ViewsTestVault::titles(views_->sortedItemsForListView()), (QStringList{"Visa", "zeta portal"}));
    }

    // A type move of zeta portal to Server raises no alert. It clears both the customized flag and
    // the custom type, and writes the new TYPEUID to the server.
    void aMoveToAnotherTypeDropsTheCustomLabels()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"zeta portal"});
        const QString uid = vault_->records["zeta portal"]->mRecordUID();
        controller_->contextTypeMenuChanged(vault_->types["Server"]->mTypeUID());
        QVERIFY(alerts_->alerts.isEmpty());
        const std::shared_ptr<OTVRecord> moved = store_->getRecordForUID(uid);
        QCOMPARE(moved->mType()->mTypeName(), QStringLiteral("Server"));
        QVERIFY(!moved->mIsCustomized());
        QVERIFY(!moved->mRecordCustomType());
        QCOMPARE(rootValue(QStringLiteral("SELECT TYPEUID FROM vivododadi.RECORDTABLE WHERE RECORDID='%1'").arg(uid)),
                 vault_->types["Server"]->mTypeUID());
        // Onto the type it has: no write at all.
        const int before = alerts_->alerts.size();
        // dropRecordsOnType reports success for a record that already has the target type. The
        // alert count stays the same.
        QVERIFY(controller_->dropRecordsOnType({uid}, vault_->types["Server"]));
        QCOMPARE(alerts_->alerts.size(), before);
    }

    // This test uses the drop entry points alone, with no view and no selection. A two-record drop
    // on Card changes the types of both records, and a one-record drop on email is checked on the
    // server.
    void droppingRecordsMovesThemToTheTypeOrGroup()
    {
        const QString a = vault_->records["Router"]->mRecordUID();
        const QString b = vault_->records["db box"]->mRecordUID();
        QVERIFY(controller_->dropRecordsOnType({a, b}, vault_->types["Card"]));
        QCOMPARE(store_->getRecordForUID(b)->mType()->mTypeName(), QStringLiteral("Card"));
        QVERIFY(controller_->dropRecordsOnGroup({a}, vault_->groups["email"]));
        QCOMPARE(rootValue(QStringLiteral("SELECT GROUPUID FROM vivododadi.RECORDTABLE WHERE RECORDID='%1'").arg(a)),
                 vault_->groups["email"]->mGroupUID());
    }

    void dropsLandOnATypeRowOnly()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"alpha bank", "Visa"});
        auto* list = views_->listViewTypesTable();
        // The list's mime data is built from every selected cell of both rows, yet yields two
        // UIDs, one per record.
        std::unique_ptr<QMimeData> dragged(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
        QVERIFY(dragged);
        QCOMPARE(BKRecordUIDsFromMimeData(dragged.get()).size(), 2);

        controller_->changeView(BKMainWindowViews::kColumnViewTag);
        BKTypesTableModel* types = views_->typesModel();
        // The variable `server` holds the row of Card in the types model, the row the drop below
        // targets.
        const int server = int(types->types().indexOf(vault_->types["Card"]));
        QVERIFY(server >= 0);
        const auto drop = Qt::CopyAction;
        // Between rows, past the end and without a row: refused.
        QVERIFY(!types->canDropMimeData(dragged.get(), drop, 0, 0, QModelIndex()));
        QVERIFY(!types->canDropMimeData(dragged.get(), drop, types->rowCount(), 0, QModelIndex()));
        QVERIFY(!types->canDropMimeData(dragged.get(), drop, -1, 0, QModelIndex()));
        // The record table is a source, never a target.
        QVERIFY(!(views_->descriptionModel()->flags(views_->descriptionModel()->index(0, 0)) & Qt::ItemIsDropEnabled));
        // Row -1 together with a valid parent index means the drop lands on that item, here Card's
        // row.
        QVERIFY(types->dropMimeData(dragged.get(), drop, -1, 0, types->index(server, 0)));
        // Pending events run before the store is read, so whatever the drop set off has finished.
        QCoreApplication::processEvents();
        QCOMPARE(store_->getRecordForUID(vault_->records["alpha bank"]->mRecordUID())->mType()->mTypeName(),
                 QStringLiteral("Card"));
        // The server count of 2 is Visa, already a Card record, plus alpha bank moved by the drop.
        QCOMPARE(rootValue(QStringLiteral("SELECT COUNT(*) FROM vivododadi.RECORDTABLE WHERE TYPEUID='%1'")
                               .arg(vault_->types["Card"]->mTypeUID())),
                 QStringLiteral("2"));

        // The tree takes drops on a type only, not between rows nor onto a record.
        controller_->changeView(BKMainWindowViews::kTreeViewTag);
        BKRecordOutlineModel* outline = views_->outlineModel();
        // Top-level rows of the outline are types, and their children are records.
        const QModelIndex type = outline->index(0, 0);
        // A drop is accepted only with row -1 on a type parent. Dropping between a type's
        // children, onto a record, or between top-level rows is refused.
        QVERIFY(outline->canDropMimeData(dragged.get(), drop, -1, 0, type));
        QVERIFY(!outline->canDropMimeData(dragged.get(), drop, 0, 0, type));
        QVERIFY(!outline->canDropMimeData(dragged.get(), drop, -1, 0, outline->index(0, 0, type)));
        QVERIFY(!outline->canDropMimeData(dragged.get(), drop, 0, 0, QModelIndex()));
        // A record row gives mime data with one UID. A type row gives no mime data at all.
        std::unique_ptr<QMimeData> one(outline->mimeData({outline->index(0, 0, type)}));
        QCOMPARE(BKRecordUIDsFromMimeData(one.get()).size(), 1);
        QVERIFY(!outline->mimeData({type}));
    }

    // Each time Visa becomes the selected record, its VIEWCOUNT on the server grows by one. The
    // steps trace as start+1, then +2 after alpha bank and back, then +3 after an empty selection.
    // The four "View Record" log rows are Visa's three views plus alpha bank's one.
    void eachSelectionCountsOneViewAndLogsIt()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        const QString uid = vault_->records["Visa"]->mRecordUID();
        // The lambda queries the server on each call, so each comparison sees the latest write.
        const auto stored = [&] {
            return rootValue(QStringLiteral("SELECT VIEWCOUNT FROM vivododadi.RECORDTABLE WHERE RECORDID='%1'").arg(uid));
        };
        const QString start = stored();
        select(1, {"Visa"});
        QCOMPARE(stored().toInt(), start.toInt() + 1);
        select(1, {"alpha bank"});
        select(1, {"Visa"});
        QCOMPARE(stored().toInt(), start.toInt() + 2);
        // Left and chosen again: another view.
        select(1, {});
        select(1, {"Visa"});
        QCOMPARE(stored().toInt(), start.toInt() + 3);
        QVERIFY(store_->mostViewedRecordsUIDs().contains(uid));
        QCOMPARE(rootValue(QStringLiteral("SELECT COUNT(*) FROM vivododadi.EVENTLOGGERTABLE WHERE NAME='View Record'"))
                     .toInt(),
                 4);
    }

    // One table of view x selection x record type: which record buttons are enabled. A record
    // of the web-login type joins the vault for the AutoFill button.
    void recordButtonsFollowTheViewTheSelectionAndTheType_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("enabled");
        const QStringList record{"add", "edit", "delete", "duplicate", "print", "attachment"};
        QTest::newRow("column, nothing") << 0 << QStringList{} << QStringList{"add"};
        QTest::newRow("column, a card") << 0 << QStringList{"Visa"} << record;
        QTest::newRow("column, a web login") << 0 << QStringList{"shop login"} << (record + QStringList{"autofill"});
        QTest::newRow("list, nothing") << 1 << QStringList{} << QStringList{"add"};
        QTest::newRow("list, a card") << 1 << QStringList{"Visa"} << record;
        QTest::newRow("list, a web login") << 1 << QStringList{"shop login"} << (record + QStringList{"autofill"});
        QTest::newRow("list, three records")
            << 1 << QStringList{"alpha bank", "Visa", "shop login"} << QStringList{"add", "delete"};
        QTest::newRow("tree, a type row") << 2 << QStringList{"<type>"} << QStringList{"add"};
        QTest::newRow("tree, a card") << 2 << QStringList{"Visa"} << record;
        QTest::newRow("tree, a web login") << 2 << QStringList{"shop login"} << (record + QStringList{"autofill"});
    }
    // addWebLoginRecord runs for every row, because each row gets a new session from init. The bar
    // must stand in the shown view's tab page. Of the per-view Duplicate and info-toggle buttons,
    // only the shown view's are visible. The toggle stays enabled in every row.
    void recordButtonsFollowTheViewTheSelectionAndTheType()
    {
        QFETCH(int, view);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, enabled);
        addWebLoginRecord();
        controller_->changeView(view);
        select(view, selected);
        controller_->refreshCommandStates();

        BKRecordButtons* bar = controller_->recordButtons();
        QVERIFY(bar);
        // The bar stands in the page of the view shown, with that view's Duplicate and toggle.
        QCOMPARE(bar->parentWidget(), views_->tabView()->widget(view));
        QVERIFY(bar->isVisible());
        // The three views are indexes 0 to 2, matching the view column of the data.
        for (int other = 0; other < 3; ++other) {
            QCOMPARE(bar->duplicateButton(other)->isVisible(), other == view);
            QCOMPARE(bar->toggleInfoButton(other)->isVisible(), other == view);
        }
        // The order of these pairs sets the order of `shown`. The data column lists the names in
        // that same order, so the two lists compare directly.
        const QList<std::pair<QString, QToolButton*>> buttons{
            {"add", bar->addButton()},           {"edit", bar->editButton()},
            {"delete", bar->deleteButton()},     {"duplicate", bar->duplicateButton(view)},
            {"print", bar->printRecordButton()}, {"attachment", bar->attachmentButton()},
            {"autofill", bar->autoFillButton()}};
        QStringList shown;
        for (const auto& [name, button] : buttons)
            if (button->isEnabled())
                shown.append(name);
        QCOMPARE(shown, enabled);
        QVERIFY(bar->toggleInfoButton(view)->isEnabled());
    }

    // The details-window runner is replaced, so no window opens; it records each operation it is
    // handed. Add, Edit and Duplicate must hand over 0, 1 and 2. The second part checks that every
    // info toggle and the View menu follow the details pane. The third checks that the Attachment
    // button's tooltip follows the selected record.
    void recordButtonsRunTheirCommands()
    {
        QList<int> operations;
        // The operation arrives through a pointer, and the runner answers with an empty record
        // pointer.
        controller_->setDetailsWindowRunner([&](const std::shared_ptr<OTVRecord>&, int* operation,
                                                const BKDetailsAnswerWriter&) {
            operations.append(*operation);
            return std::shared_ptr<OTVRecord>();
        });
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"Visa"});
        BKRecordButtons* bar = controller_->recordButtons();
        bar->addButton()->click();
        bar->editButton()->click();
        bar->duplicateButton(BKMainWindowViews::kListViewTag)->click();
        QCOMPARE(operations, (QList<int>{0, 1, 2}));

        // The toggles of all three views follow the pane, and so does the View menu's title.
        QVERIFY(controller_->isDetailsPaneShown());
        bar->toggleInfoButton(BKMainWindowViews::kListViewTag)->click();
        QVERIFY(!controller_->isDetailsPaneShown());
        // Hiding the pane from the list's toggle unchecks all three views' toggles, not just the
        // one clicked.
        for (int view = 0; view < 3; ++view)
            QVERIFY(!bar->toggleInfoButton(view)->isChecked());
        QCOMPARE(controller_->menuAction(kBKDetailsMenuTag)->text(), QStringLiteral("Show Details"));
        controller_->changeView(BKMainWindowViews::kTreeViewTag);
        bar->toggleInfoButton(BKMainWindowViews::kTreeViewTag)->click();
        QVERIFY(controller_->isDetailsPaneShown());
        // Showing the pane again from the tree also checks the column view's toggle.
        QVERIFY(bar->toggleInfoButton(BKMainWindowViews::kColumnViewTag)->isChecked());

        // A record with an attachment: the Attachment button offers its removal.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("note.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("attached");
        file.close();
        controller_->addAttachmentFromFile(vault_->records["Visa"], path);
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"Visa"});
        controller_->refreshCommandStates();
        QCOMPARE(bar->attachmentButton()->toolTip(), QStringLiteral("Delete Attachment"));
        select(1, {"alpha bank"});
        controller_->refreshCommandStates();
        QCOMPARE(bar->attachmentButton()->toolTip(), QStringLiteral("Add Attachment"));
    }

    // The column view's type add button does what New Type does: the type panel, then the new
    // type in the store. The other views have no such button.
    void theTypeAddButtonAddsAType()
    {
        controller_->changeView(BKMainWindowViews::kColumnViewTag);
        controller_->refreshCommandStates();
        BKRecordButtons* bar = controller_->recordButtons();
        QToolButton* typeAdd = bar->typeAddButton();
        QVERIFY(typeAdd->isVisible());
        QVERIFY(typeAdd->isEnabled());
        BKTypeSettingsPanel& panel = controller_->typeSettingsPanel();
        bool panelShown = false;
        whenVisible(&panel, [&panel, &panelShown] {
            panelShown = true;
            panel.nameField()->setText(QStringLiteral("Wifi"));
            panel.customSettingsOK();
        });
        typeAdd->click();
        QVERIFY(panelShown);
        QStringList names;
        for (const std::shared_ptr<OTVType>& type : store_->typesForEditing())
            names.append(type->mTypeName());
        QVERIFY2(names.contains(QStringLiteral("Wifi")), qPrintable(names.join(", ")));
        QCOMPARE(rootValue("SELECT COUNT(*) FROM vivododadi.TYPETABLE"), QString::number(names.size()));

        // The same button is hidden once the list or the tree is shown.
        for (int view : {BKMainWindowViews::kListViewTag, BKMainWindowViews::kTreeViewTag}) {
            controller_->changeView(view);
            QVERIFY(!typeAdd->isVisible());
        }
    }

    // A new type is made for the group the user works in: the type panel opened by the type add
    // button offers the group the views show, whichever sorts first, and files the type there.
    void theTypeAddButtonOffersTheCurrentGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("Servers") << "Servers";
        QTest::newRow("email") << "email";
    }
    // The group chosen through the views must be the one the type panel's group pop-up offers, and
    // the new type's mSelectedGroupUID must match it. The second part opens the panel through
    // BKStoreTypeFromPanel with null arguments and cancels it. That call must offer the pop-up's
    // first item.
    void theTypeAddButtonOffersTheCurrentGroup()
    {
        QFETCH(QString, group);
        controller_->changeView(BKMainWindowViews::kColumnViewTag);
        // vault_'s maps are keyed by std::string, hence the toStdString here and elsewhere.
        views_->selectGroupWithUID(vault_->groups[group.toStdString()]->mGroupUID());
        QCOMPARE(views_->selectedGroup()->mGroupName(), group);
        controller_->refreshCommandStates();
        BKTypeSettingsPanel& panel = controller_->typeSettingsPanel();
        QString offered;
        whenVisible(&panel, [&panel, &offered] {
            offered = panel.groupPopup()->currentText();
            panel.nameField()->setText(QStringLiteral("Wifi"));
            panel.customSettingsOK();
        });
        controller_->recordButtons()->typeAddButton()->click();
        QCOMPARE(offered, group);
        std::shared_ptr<OTVType> added;
        for (const std::shared_ptr<OTVType>& type : store_->typesForEditing()) {
            if (type->mTypeName() == QLatin1String("Wifi"))
                added = type;
        }
        QVERIFY(added);
        QCOMPARE(added->mSelectedGroupUID(), vault_->groups[group.toStdString()]->mGroupUID());

        // Another new type, from the types editor, is for no group in particular: the first.
        offered.clear();
        whenVisible(&panel, [&panel, &offered] {
            offered = panel.groupPopup()->currentText();
            panel.customSettingsCancel();
        });
        BKStoreTypeFromPanel(panel, nullptr, nullptr, BKTypeSettingsPanel::kAddOperation);
        QCOMPARE(offered, panel.groupPopup()->itemText(0));
    }

    // Keyboard only: Tab goes from the views through the record buttons and the details toggle
    // to the details pane's copy buttons (the types table to the record table to the smart
    // lists, the type add button to the record add button); no table keeps Tab for its cells.
    void tabReachesTheButtonsAndTheDetailsPane()
    {
        QMainWindow* window = controller_->mainWindow();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        controller_->changeView(BKMainWindowViews::kColumnViewTag);
        select(0, {"Visa"});
        controller_->refreshCommandStates();
        QTableView* types = views_->columnViewTypesTable();
        types->setFocus();
        QList<QWidget*> reached{QApplication::focusWidget()};
        // The loop stops when focus cycles back to the types table, or after 40 presses, so a
        // focus chain that never closes cannot hang the test.
        for (int step = 0; step < 40 && (step == 0 || QApplication::focusWidget() != types); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        // The const_cast is there because QList<QWidget*>::indexOf takes a QWidget*, not a const
        // one.
        const auto at = [&reached](const QWidget* widget) { return reached.indexOf(const_cast<QWidget*>(widget)); };
        QCOMPARE(at(views_->columnViewDescriptionTable()), 1);
        QCOMPARE(at(views_->smartTypesTable()), 2);
        BKRecordButtons* bar = controller_->recordButtons();
        QVERIFY(at(bar->typeAddButton()) > 2);
        QCOMPARE(at(bar->addButton()), at(bar->typeAddButton()) + 1);
        for (QWidget* button : QList<QWidget*>{bar->editButton(), bar->deleteButton(), bar->duplicateButton(0),
                                               bar->printRecordButton(), bar->attachmentButton()})
            QVERIFY2(at(button) > at(bar->addButton()), qPrintable(button->objectName()));
        const int toggle = at(bar->toggleInfoButton(0));
        QVERIFY(toggle > at(bar->attachmentButton()));
        BKDetailsView* details = controller_->detailsView();
        QCOMPARE(at(details->copyImageButton()), toggle + 1);
        // The pane's rows of the card: group, fields 2 and 3, the date.
        int rows = 0;
        for (int row = 0; row < BKTextTable::kRowCount; ++row) {
            if (details->infoView()->button(row)->isVisible()) {
                QVERIFY2(at(details->infoView()->button(row)) > toggle + 1, qPrintable(QString::number(row)));
                ++rows;
            }
        }
        QVERIFY(rows >= 3);

        // Space on a copy button copies its row, as a click does.
        BKImageView* groupCopy = details->infoView()->button(BKTextTable::kGroupRow);
        groupCopy->setFocus();
        QTest::keyClick(groupCopy, Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Banking"));

        // The list gives Tab on to the record buttons.
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(1, {"Visa"});
        BKTableView* list = views_->listViewTypesTable();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Tab);
        // From the list, one Tab must land straight on the Add button. The list must not use Tab
        // to move between its cells.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar->addButton()));
    }

    // Return and Enter on a selected row edit its record, as a double click does; on a type row
    // of the tree they do nothing.
    void returnOnARowEditsItsRecord_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("edited");
        QTest::newRow("list, Return") << 1 << "Visa" << int(Qt::Key_Return) << "Visa";
        QTest::newRow("list, Enter") << 1 << "alpha bank" << int(Qt::Key_Enter) << "alpha bank";
        QTest::newRow("columns, Return") << 0 << "Visa" << int(Qt::Key_Return) << "Visa";
        QTest::newRow("tree, Return") << 2 << "Visa" << int(Qt::Key_Return) << "Visa";
        QTest::newRow("tree, a type row") << 2 << "<type>" << int(Qt::Key_Return) << "";
    }
    // The runner records the title of each record handed over for operation 1, the edit operation
    // seen with the Edit button. `shown` is the widget that takes the key in each view: the
    // description table, the list, or the tree. On the tree's type row nothing may be handed over.
    void returnOnARowEditsItsRecord()
    {
        QFETCH(int, view);
        QFETCH(QString, title);
        QFETCH(int, key);
        QFETCH(QString, edited);
        QStringList opened;
        controller_->setDetailsWindowRunner([&](const std::shared_ptr<OTVRecord>& info, int* operation,
                                                const BKDetailsAnswerWriter&) {
            if (*operation == 1)
                opened.append(info->value(1));
            return std::shared_ptr<OTVRecord>();
        });
        controller_->changeView(view);
        select(view, {title});
        QAbstractItemView* shown = view == 0 ? static_cast<QAbstractItemView*>(views_->columnViewDescriptionTable())
                                   : view == 1 ? static_cast<QAbstractItemView*>(views_->listViewTypesTable())
                                               : static_cast<QAbstractItemView*>(views_->treeViewOutlineView());
        // Qt::Key_Enter is the keypad key, so it is sent with KeypadModifier, as a keyboard sends
        // it.
        QTest::keyClick(shown, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(opened, edited.isEmpty() ? QStringList() : QStringList{edited});
    }

    // The event-log window lists what the reload read (the vault's own entries and another
    // client's) and what was logged since; the command is in the File menu and enabled.
    void theEventLogListsLoadedAndAddedEntries()
    {
        addOtherClientsEntries();
        controller_->reloadDatabase();
        const int stored = storedEntries();
        QCOMPARE(int(store_->mLogArray().size()), stored);
        store_->addLogEvent(QStringLiteral("Request Hint"), QStringLiteral("in this session"));

        QAction* command = controller_->menuAction(kBKEventLogMenuTag);
        QVERIFY(command);
        controller_->refreshCommandStates();
        QVERIFY(command->isEnabled());
        BKEventLoggerWindowController& window = controller_->eventLoggerWindowController();
        QStringList events;
        QStringList computers;
        bool modal = false;
        whenVisible(&window, [&] {
            // The window counts as modal when it is the application's active modal widget while it
            // is shown.
            modal = QApplication::activeModalWidget() == &window;
            events = logColumn(window, 1);
            computers = logColumn(window, 4);
            // The OK button, found by object name, closes the window, and trigger() returns after
            // that. The window is therefore hidden when the checks run.
            window.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        command->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(modal);
        QCOMPARE(events.size(), stored + 1);
        for (const char* event : {"Lock Application", "Add Record", "Edit Settings"})
            QVERIFY2(events.contains(QLatin1String(event)), event);
        QVERIFY(events.contains(QStringLiteral("Add Group")));   // the vault's own, by the store
        // The entry added in this session is listed last, after everything the reload read.
        QCOMPARE(events.last(), QStringLiteral("Request Hint"));
        QVERIFY(computers.contains(QStringLiteral("Someone Else")));
        QAbstractItemModel* model = window.logTable()->model();
        QVERIFY(!model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    }

    // A click on a column title sorts by it, a second click the other way; dates in time order.
    void theEventLogSortsByEveryColumn()
    {
        addOtherClientsEntries();
        controller_->reloadDatabase();
        store_->addLogEvent(QStringLiteral("Add Type"), QStringLiteral("zz last"));
        BKEventLoggerWindowController& window = controller_->eventLoggerWindowController();
        QStringList failures;
        whenVisible(&window, [&] {
            QHeaderView* header = window.logTable()->horizontalHeader();
            const auto clickTitle = [header](int section) {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
            };
            for (int section = 0; section < header->count(); ++section) {
                const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
                for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                    window.logTable()->selectRow(0);
                    clickTitle(section);
                    if (header->sortIndicatorSection() != section || header->sortIndicatorOrder() != order) {
                        failures.append(title + QStringLiteral(": indicator"));
                        // Once the indicator is wrong, the order checks for that click are
                        // skipped, so a single fault produces a single message.
                        continue;
                    }
                    const QStringList values = logColumn(window, section);
                    for (int row = 1; row < values.size(); ++row) {
                        const bool inOrder = section == 0 ? datesInOrder(values[row - 1], values[row], order)
                                                          : textsInOrder(values[row - 1], values[row], order);
                        if (!inOrder)
                            failures.append(QStringLiteral("%1 %2: %3 before %4")
                                                .arg(title, order == Qt::AscendingOrder ? "up" : "down",
                                                     values[row - 1], values[row]));
                    }
                    if (window.logTable()->selectionModel()->hasSelection())
                        failures.append(title + QStringLiteral(": a row stays selected"));
                }
            }
            // The earliest date first: the other client's entry of last year.
            clickTitle(0);
            if (logColumn(window, 0).value(0) != QStringLiteral("2025-12-31 23:59:59"))
                failures.append(QStringLiteral("first date ") + logColumn(window, 0).value(0));
            window.close();
        });
        // eventLogger() opens the window, and the callback closes it. failures is compared only
        // after that, once the window is gone.
        controller_->eventLogger();
        QCOMPARE(failures, QStringList());
        QVERIFY(!window.isVisible());
    }

    // A sort holds for the opening it was chosen in: the next opening lists the entries as they
    // were added, with no sort arrow, the newest in sight; entries that arrive while the window
    // is open come into sight, sorted or not.
    void theEventLogOpensUnsortedAtTheNewestEntry()
    {
        for (int i = 0; i < 40; ++i)
            store_->addLogEvent(QStringLiteral("Request Hint"), QStringLiteral("entry %1").arg(i, 2, 10, QChar('0')));
        BKEventLoggerWindowController& window = controller_->eventLoggerWindowController();
        QTableView* table = window.logTable();
        QHeaderView* header = table->horizontalHeader();
        // A row is in sight only when its whole column-0 rectangle lies inside the viewport. A row
        // of -1, meaning not found, is never in sight.
        const auto inSight = [table](int row) {
            return row >= 0 && table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0)));
        };
        // The condition is polled for up to 3000 ms, processing events in 20 ms slices. Its last
        // evaluation is the result, so a condition met at the deadline still counts.
        const auto waitFor = [](const std::function<bool()>& condition) {
            QElapsedTimer clock;
            clock.start();
            while (!condition() && clock.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        };
        // The descriptions come from the store's event-log list in insertion order, to compare
        // with what the table shows.
        const auto descriptionsAdded = [this] {
            QStringList texts;
            for (const EventLogEntry& entry : store_->eventLogWindowList().entries())
                texts.append(entry.value(kDescription));
            return texts;
        };

        bool sortedByEvent = false;
        bool arrivedInSightSorted = false;
        whenVisible(&window, [&] {
            table->sortByColumn(1, Qt::DescendingOrder);
            // The sort counts as applied only when the indicator is on column 1 and the
            // description column no longer follows insertion order.
            sortedByEvent = header->sortIndicatorSection() == 1 && logColumn(window, 2) != descriptionsAdded();
            store_->addLogEvent(QStringLiteral("Add Record"), QStringLiteral("arrived sorted"));
            arrivedInSightSorted = waitFor([&] {
                const int row = int(logColumn(window, 2).indexOf(QStringLiteral("arrived sorted")));
                return row >= 0 && inSight(row);
            });
            window.close();
        });
        controller_->eventLogger();
        QVERIFY(sortedByEvent);
        QVERIFY(arrivedInSightSorted);

        int indicator = 0;
        QStringList shown;
        bool newestInSight = false;
        bool arrivedInSight = false;
        whenVisible(&window, [&] {
            indicator = header->sortIndicatorSection();
            shown = logColumn(window, 2);
            newestInSight = waitFor([&] { return inSight(table->model()->rowCount() - 1); });
            store_->addLogEvent(QStringLiteral("Request Hint"), QStringLiteral("arrived"));
            arrivedInSight = waitFor([&] {
                return logColumn(window, 2).value(table->model()->rowCount() - 1) == QStringLiteral("arrived") &&
                       inSight(table->model()->rowCount() - 1);
            });
            window.close();
        });
        controller_->eventLogger();
        QCOMPARE(indicator, -1);
        // `shown` was read before "arrived" was added, so only the first shown.size() stored
        // descriptions are compared with it.
        QCOMPARE(shown, descriptionsAdded().mid(0, shown.size()));
        QVERIFY(newestInSight);
        QVERIFY(arrivedInSight);
    }

    // After each reload the window shows exactly what the server holds: entries cleared from
    // the window come back, and another client's new ones appear.
    void aReloadRefreshesTheEventLog()
    {
        BKEventLoggerWindowController& window = controller_->eventLoggerWindowController();
        store_->clearLog();
        // Pending events run so the window's model has taken the cleared log before its row count
        // is read.
        QCoreApplication::processEvents();
        QCOMPARE(window.logModel()->rowCount(), 0);
        server_.execAsRoot(QStringLiteral("INSERT INTO vivododadi.EVENTLOGGERTABLE VALUES('Import', 'Ostrel Id', '', "
                                          "'2026-02-01 08:00:00', 'dave', 'Dave')"));
        controller_->reloadDatabase();
        QCoreApplication::processEvents();
        QCOMPARE(window.logModel()->rowCount(), storedEntries());
        QStringList events;
        whenVisible(&window, [&] {
            events = logColumn(window, 1);
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        controller_->eventLogger();
        QVERIFY(!window.isVisible());
        QVERIFY(events.contains(QStringLiteral("Import")));
        QCOMPARE(int(events.size()), storedEntries());
    }

    void theAboutBoxShowsTheVersion()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("4.7.1"));
        // The box is set up after the version is set, so it can show that version.
        controller_->initAboutBoxsetting();
        QDialog* box = controller_->aboutBox();
        QVERIFY(box);
        QString version;
        whenVisible(box, [&] {
            version = box->findChild<QLabel*>(QStringLiteral("versionField"))->text();
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QAction* about = controller_->menuAction(kBKAboutMenuTag);
        QVERIFY(about);
        // The About command must belong to the menu whose object name is "&Help".
        QCOMPARE(about->parent()->objectName(), QStringLiteral("&Help"));
        about->trigger();
        QCOMPARE(version, QStringLiteral("Version 4.7.1"));
        QVERIFY(!box->isVisible());
    }

    // The page chosen in Page Setup is the page of every later print; a cancelled setup keeps it.
    void pageSetupChoosesThePageOfLaterPrints()
    {
        QList<QPageLayout::Orientation> printed;
        controller_->setPrintDialogRunner([&](QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>&) {
            printed.append(printer.pageLayout().orientation());
            return false;
        });
        controller_->setPageSetupRunner([](QPrinter& printer, QWidget*) {
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        controller_->menuAction(kBKPageSetupMenuTag)->trigger();
        controller_->setPageSetupRunner([](QPrinter& printer, QWidget*) {
            printer.setPageOrientation(QPageLayout::Portrait);
            return false;
        });
        controller_->menuAction(kBKPageSetupMenuTag)->trigger();
        controller_->changeView(BKMainWindowViews::kListViewTag);
        controller_->print();
        select(1, {"Visa"});
        controller_->printRecord();
        QCOMPARE(printed, (QList<QPageLayout::Orientation>{QPageLayout::Landscape, QPageLayout::Landscape}));
    }

    // Qt's page-setup dialog refuses printers that are not native (no print system here): the
    // application's own panel chooses the paper and the orientation then.
    void pageSetupWithoutANativePrinterUsesItsOwnPanel()
    {
        if (QPrinter(QPrinter::HighResolution).outputFormat() == QPrinter::NativeFormat)
            QSKIP("a native printer is installed: the platform's dialog is used");
        QList<QPageLayout> printed;
        controller_->setPrintDialogRunner([&](QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>&) {
            printed.append(printer.pageLayout());
            return false;
        });
        // The timer is started before runPageLayout, and `shown` is read right after it returns.
        // The panel must therefore run its modal loop inside the call, which is where the timer
        // fires.
        auto* poll = new QTimer(this);
        poll->setInterval(5);
        bool shown = false;
        connect(poll, &QTimer::timeout, this, [&, poll] {
            QWidget* panel = QApplication::activeModalWidget();
            if (!panel || panel->objectName() != QStringLiteral("PageSetupPanel"))
                return;
            // The timer is stopped first, so it cannot act on the same panel a second time.
            poll->stop();
            shown = true;
            auto* paper = panel->findChild<QComboBox*>();
            // findText with QPageSize's own name for A5 finds the combo box entry for that size.
            paper->setCurrentIndex(paper->findText(QPageSize::name(QPageSize::A5)));
            for (QRadioButton* choice : panel->findChildren<QRadioButton*>())
                if (choice->text() == QStringLiteral("Landscape"))
                    choice->setChecked(true);
            panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        poll->start();
        controller_->runPageLayout();
        QVERIFY(shown);
        controller_->changeView(BKMainWindowViews::kListViewTag);
        controller_->print();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().orientation(), QPageLayout::Landscape);
        QCOMPARE(printed.first().pageSize().id(), QPageSize::A5);
    }

    // Close closes the front window as its close button would: another window goes and the main
    // window stays; with the main window in front the application quits. (Last: it quits.)
    void closeClosesTheFrontWindow()
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("Other"));
        other.show();
        QApplication::setActiveWindow(&other);
        QCOMPARE(QApplication::activeWindow(), &other);
        controller_->performClose();
        QVERIFY(!other.isVisible());
        QVERIFY(controller_->mainWindow()->isVisible());
        QVERIFY(!controller_->isTerminationRequested());

        QApplication::setActiveWindow(controller_->mainWindow());
        controller_->refreshCommandStates();
        QVERIFY(controller_->menuAction(kBKCloseMenuTag)->isEnabled());
        controller_->menuAction(kBKCloseMenuTag)->trigger();
        QVERIFY(controller_->isTerminationRequested());
    }

    // Edit > Clear Clipboard is offered while the clipboard holds the application's own copy,
    // and empties it; nothing before the application copied, nor for another program's copy.
    void clearClipboardEmptiesOnlyTheApplicationsCopy()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("theirs"));
        controller_->startIdleAndClipboardWatch();
        QAction* clear = controller_->menuAction(kBKClearClipboardMenuTag);
        controller_->refreshCommandStates();
        QVERIFY(!clear->isEnabled());
        clear->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("theirs"));

        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(BKMainWindowViews::kListViewTag, {"alpha bank"});
        controller_->refreshCommandStates();
        // The item kBKCopyField1MenuTag + 1 copies field 2, which for alpha bank holds "secret1".
        controller_->menuAction(kBKCopyField1MenuTag + 1)->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("secret1"));
        controller_->refreshCommandStates();
        QVERIFY(clear->isEnabled());
        clear->trigger();
        QCOMPARE(clipboard->text(), QString());
        controller_->refreshCommandStates();
        QVERIFY(!clear->isEnabled());

        controller_->menuAction(kBKCopyField1MenuTag + 1)->trigger();
        clipboard->setText(QStringLiteral("theirs again"));
        controller_->refreshCommandStates();
        QVERIFY(!clear->isEnabled());
        clear->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("theirs again"));
    }

    // File > Edit Groups... runs the groups editor; afterwards the group pop-up lists the groups
    // as the editor left them, the chosen group stays chosen while it exists (else the first
    // one is), and the views and the details pane show the chosen group's records.
    void editGroupsFromTheMenu_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("chosenStays");
        QTest::newRow("another group deleted") << "Servers" << true;
        QTest::newRow("the chosen group deleted") << "Banking" << false;
    }
    // Visa is selected first, so the details header starts on Visa. After the editor deletes a
    // group, the pop-up's group items must equal the store's groups in order. The chosen group and
    // the pop-up index must follow the chosen group, and the list must show exactly that group's
    // records. The header keeps Visa only while Banking survives.
    void editGroupsFromTheMenu()
    {
        QFETCH(QString, deleted);
        QFETCH(bool, chosenStays);
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(BKMainWindowViews::kListViewTag, {"Visa"});
        QCOMPARE(controller_->detailsView()->headerTitle(), QStringLiteral("Visa"));
        QVERIFY(deleteInEditorFromMenu(kBKEditGroupsMenuTag, deleted));
        const OTVGroupList left = store_->groupsForEditing();
        QStringList popupGroups;
        for (int item = 0; item < views_->categoriesPopup()->count(); ++item)
            if (views_->categoriesPopup()->itemData(item).toInt() != BKMainWindowViews::kEditItemTag)
                popupGroups.append(views_->categoriesPopup()->itemText(item).section(QStringLiteral(" ("), 0, 0));
        QStringList leftNames;
        for (const auto& group : left)
            leftNames.append(group->mGroupName());
        QCOMPARE(popupGroups, leftNames);
        QVERIFY(!leftNames.contains(deleted));
        const std::shared_ptr<BKGroup> chosen = chosenStays ? vault_->groups["Banking"] : left.first();
        QCOMPARE(views_->selectedGroup(), chosen);
        QCOMPARE(views_->categoriesPopup()->currentIndex(), int(left.indexOf(chosen)));
        QStringList listed = ViewsTestVault::titles(views_->sortedItemsForListView());
        QStringList ofChosen = ViewsTestVault::titles(store_->itemsOfGroup(chosen, QString()));
        // Both title lists are sorted before the comparison, so only their contents must agree,
        // not their order.
        listed.sort();
        ofChosen.sort();
        QVERIFY(!ofChosen.isEmpty());
        QCOMPARE(listed, ofChosen);
        QCOMPARE(controller_->detailsView()->headerTitle(), chosenStays ? QStringLiteral("Visa") : QString());
    }

    // File > Edit Types... runs the types editor; afterwards the type pop-up is back on its
    // first item and the views show the types and records as the editor left them.
    void editTypesFromTheMenu()
    {
        controller_->changeView(BKMainWindowViews::kListViewTag);
        select(BKMainWindowViews::kListViewTag, {"Visa"});
        QVERIFY(deleteInEditorFromMenu(kBKEditTypesMenuTag, QStringLiteral("Card")));
        QCOMPARE(views_->typesPopup()->currentIndex(), 0);
        QCOMPARE(ViewsTestVault::titles(views_->sortedItemsForListView()), (QStringList{"alpha bank", "zeta portal"}));
        QCOMPARE(controller_->detailsView()->headerTitle(), QString());
        controller_->changeView(BKMainWindowViews::kColumnViewTag);
        QStringList shownTypes;
        for (const auto& type : views_->typesModel()->types())
            shownTypes.append(type->mTypeName());
        QVERIFY(!shownTypes.isEmpty());
        QVERIFY2(!shownTypes.contains(QStringLiteral("Card")), qPrintable(shownTypes.join(", ")));
    }

private:
    // Runs the menu command of `tag` (Edit Groups... or Edit Types...) and deletes `name` in the
    // editor it opens, answering Yes to its questions: true when the editor came up in the
    // command's mode and is gone again.
    bool deleteInEditorFromMenu(int tag, const QString& name)
    {
        // The editor's mode is checked inside the callback, while the editor is visible. The row
        // to delete is found in the store's editing list, which matches only while the editor
        // lists entries in that same order.
        const bool groups = tag == kBKEditGroupsMenuTag;
        BKCategoryEditWindowController& editor = controller_->categoryEditWindowController();
        bool rightMode = false;
        whenVisible(&editor, [&] {
            rightMode = editor.tableViewType() == (groups ? BKCategoryEditWindowController::kGroupsTable
                                                          : BKCategoryEditWindowController::kTypesTable);
            QStringList names;
            if (groups) {
                for (const auto& group : store_->groupsForEditing())
                    names.append(group->mGroupName());
            } else {
                for (const auto& type : store_->typesForEditing())
                    names.append(type->mTypeName());
            }
            editor.selectRow(int(names.indexOf(name)));
            alerts_->answers = {kBKAlertAlternateReturn, kBKAlertAlternateReturn};   // Yes, Yes
            editor.deleteSelectedTableEntry();
            editor.close();
        });
        controller_->menuAction(tag)->trigger();
        // A true result needs both: the editor came up in the command's mode, and it is hidden
        // once the command has returned.
        return rightMode && !editor.isVisible();
    }

    // The result is the title's index in the list view's sorted items, or -1 when absent. select()
    // and the point lookups use it as the row in the list's model.
    int rowOf(const QString& title) const
    {
        return int(ViewsTestVault::titles(views_->sortedItemsForListView()).indexOf(title));
    }

    // "shop login": a record of the web-login type that a new vault brings, in Banking, with the
    // web address that AutoFill opens.
    void addWebLoginRecord()
    {
        // A QVERIFY or QCOMPARE failure here returns from this helper only. QtTest still records
        // the failure, but the calling test carries on.
        const std::shared_ptr<OTVType> webLogin = store_->mTypes().value(kWebLoginUID);
        QVERIFY(webLogin);
        auto record = OTVRecord::createRecord();
        record->setMGroup(vault_->groups["Banking"]);
        record->setMType(webLogin);
        // Slot 1 holds the title that select() and rowOf() match on.
        record->setValue(1, QStringLiteral("shop login"));
        record->setValue(4, QStringLiteral("www.shop.example"));
        record->setValue(10, QStringLiteral("2013-02-03 10:00:00 +0000"));
        QCOMPARE(store_->addRecord(record), int(kOTVStatusOK));
        // The record is registered in vault_->records, so select() can find it by title in the
        // column view.
        vault_->records["shop login"] = record;
        // The views are refreshed again, so they list the new record before the test selects it.
        controller_->updateApplicationViews();
    }

    // Selects the records of those titles in `view` ("<type>": the first type row of the tree).
    void select(int view, const QStringList& titles)
    {
        // In the list, the selection is cleared and then each title's row is added whole. An empty
        // list leaves nothing selected. A title that is not found gives row -1 and an invalid
        // index.
        if (view == BKMainWindowViews::kListViewTag) {
            auto* selection = views_->listViewTypesTable()->selectionModel();
            selection->clearSelection();
            for (const QString& title : titles)
                selection->select(views_->listViewTypesTable()->model()->index(rowOf(title), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return;
        }
        // In the column view only the first title counts. The record's type row is selected, then
        // row 0 of the record table, which is the named record only when it is first among its
        // type's records. Empty titles return early and leave the earlier selection in place.
        if (view == BKMainWindowViews::kColumnViewTag) {
            if (titles.isEmpty())
                return;
            const std::shared_ptr<OTVRecord> record = vault_->records[titles.first().toStdString()];
            const QList<std::shared_ptr<OTVType>> types = views_->typesModel()->types();
            views_->columnViewTypesTable()->selectRow(int(types.indexOf(record->mType())));
            views_->columnViewDescriptionTable()->selectRow(0);
            return;
        }
        // In the tree, the top-level type rows are walked in order. "<type>" makes the first type
        // row current. Otherwise the first record whose title is among `titles` becomes the only
        // selected row. When nothing matches, including empty titles, the selection is left as it
        // was.
        QTreeView* tree = views_->treeViewOutlineView();
        QAbstractItemModel* model = tree->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex type = model->index(row, 0);
            if (titles == QStringList{"<type>"}) {
                tree->selectionModel()->setCurrentIndex(type, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
            for (int child = 0; child < model->rowCount(type); ++child) {
                const QModelIndex index = model->index(child, 0, type);
                const auto record = views_->outlineModel()->recordAt(index);
                if (record && titles.contains(record->value(1))) {
                    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                       | QItemSelectionModel::Rows);
                    return;
                }
            }
        }
    }

    // Rows another client wrote, with dates that sort differently from their order of insertion.
    void addOtherClientsEntries()
    {
        // The three rows are inserted in an order whose dates are neither ascending nor
        // descending, so a sort by date must reorder them. All three share the computer name
        // "Someone Else".
        const char* const rows[][3] = {
            {"Lock Application", "2026-01-05 13:30:00", "bob"},
            {"Add Record", "2026-01-05 09:00:00", "alice"},
            {"Edit Settings", "2025-12-31 23:59:59", "carol"},
        };
        for (const auto& row : rows)
            server_.execAsRoot(QStringLiteral("INSERT INTO vivododadi.EVENTLOGGERTABLE VALUES('%1', 'Ostrel Id', '', "
                                              "'%2', '%3', 'Someone Else')")
                                   .arg(QLatin1String(row[0]), QLatin1String(row[1]), QLatin1String(row[2])));
    }

    // The count comes from the server table itself, not from the store.
    int storedEntries() const
    {
        return rootValue(QStringLiteral("SELECT COUNT(*) FROM vivododadi.EVENTLOGGERTABLE")).toInt();
    }

    // The column's display text is read row by row through the table's own model, so it follows
    // whatever order the table presents, sorted or not.
    static QStringList logColumn(const BKEventLoggerWindowController& window, int section)
    {
        const QAbstractItemModel* model = window.logTable()->model();
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, section).data().toString());
        return values;
    }

    // Both texts are parsed with BKEventLogDate before comparing. The comparison is not strict, so
    // equal dates pass in either order.
    static bool datesInOrder(const QString& a, const QString& b, Qt::SortOrder order)
    {
        const QDateTime first = BKEventLogDate(a);
        const QDateTime second = BKEventLogDate(b);
        return order == Qt::AscendingOrder ? first <= second : first >= second;
    }

    // QString::compare is case-sensitive by default, so "Z" sorts before "a". Equal texts pass in
    // either order.
    static bool textsInOrder(const QString& a, const QString& b, Qt::SortOrder order)
    {
        const int compared = QString::compare(a, b);
        return order == Qt::AscendingOrder ? compared <= 0 : compared >= 0;
    }

    // The context menu's actions are scanned for those whose data equals `tag` and that carry a
    // submenu. The texts of ticked items in those submenus are returned, so the result is empty
    // when nothing is ticked.
    QStringList checked(int tag) const
    {
        QMenu* menu = controller_->itemContextualMenu();
        QStringList names;
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() != tag || !action->menu())
                continue;
            for (QAction* item : action->menu()->actions())
                if (item->isChecked())
                    names.append(item->text());
        }
        return names;
    }

    // This pointer is set in each init from the controller's mainWindowViews.
    BKMainWindowViews* views_ = nullptr;
};

// QTEST_MAIN provides main() with an application object and runs the private slots in declaration
// order. The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MenusAndContextMenuTest)
#include "MenusAndContextMenuTest.moc"

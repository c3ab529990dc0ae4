// The main window as the controller sets it up after login, against a real server: the toolbar,
// the user's last view, masking and details pane, the list-column widths, the window's resize
// rule, and the layout that comes back after a restart.
#include "../ControllerTestSupport.h"
#include "VaultSessionTest.h"
#include "ViewsTestVault.h"

#include "Controller/BKController.h"
#include "Controller/BKMainWindowLayout.h"
#include "Controller/BKMainWindowViews.h"
#include "Controller/BKRecordButtons.h"
#include "Customization/BKDetailsView.h"
#include "Customization/BKImageView.h"
#include "Customization/BKTableView.h"
#include "Model/Database_Engine/OTVPreferenceCodecs.h"
#include "Model/OTVUID.h"
#include "Platform/BKNotificationCenter.h"
#include "Platform/BKUserDefaults.h"
#include "Support/TemporarySettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QAction>
#include <QButtonGroup>
#include <QMainWindow>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The items of the window's toolbars, in the order they stand, left to right.
QStringList toolbarItems(const QMainWindow* window)
{
    // Only the window's own toolbars are taken. Sorting by x follows the order they appear on
    // screen, and stable_sort keeps their child order when two share an x.
    QList<QToolBar*> toolbars = window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    std::stable_sort(toolbars.begin(), toolbars.end(),
                     [](const QToolBar* a, const QToolBar* b) { return a->x() < b->x(); });
    QStringList items;
    for (const QToolBar* toolbar : toolbars) {
        for (QAction* action : toolbar->actions()) {
            // Actions with no widget on the toolbar are skipped, so the list holds object names of
            // what is actually placed there.
            if (QWidget* widget = toolbar->widgetForAction(action))
                items.append(widget->objectName());
        }
    }
    return items;
}

} // namespace

class ControllerViewsTest : public VaultSessionTest {
    Q_OBJECT

    // The main window after login, shown `width` wide; null when it did not show.
    QMainWindow* showMainWindow(int width)
    {
        controller_->updateApplicationViews();
        QMainWindow* window = controller_->mainWindow();
        window->setGeometry(100, 100, width, 500);
        window->show();
        // A window that never got exposed gives null, so callers can use QVERIFY on the result.
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

private slots:
    // Every test needs a real server, so the whole case fails here when the environment does not
    // describe one.
    void initTestCase() { QVERIFY(TestServer::fromEnvironment(&server_)); }

    void init()
    {
        QVERIFY(startVaultSession());
        // The user last worked in Banking (a new user starts in the personal group).
        store_->getCurrentUser()->setMCurrentGroup(vault_->groups["Banking"]->mGroupUID());
        QCOMPARE(store_->saveCurrentGroupForUser(*store_->getCurrentUser()), int(kOTVStatusOK));
        newController();
    }

    void cleanup()
    {
        // initSubviewsFollowsTheUser adds an observer whose lambda refers to a local variable.
        // Removing the observers here keeps later notifications from writing to a variable that no
        // longer exists.
        BKNotificationCenter::defaultCenter().removeObserversOf(this);
        endVaultSession();
    }

    void theToolbarHasItsFiveItemsOnce()
    {
        controller_->updateApplicationViews();
        QMainWindow* window = controller_->mainWindow();
        QToolBar* toolbar = controller_->mainToolBar();
        QVERIFY(toolbar);
        // The search stands on a toolbar of its own at the end of the same line.
        const QStringList items{"Toolbar Categories", "Types", "Different Views type", "Options toolbar",
                                "FlexibleSpace", "Search bar"};
        QCOMPARE(toolbarItems(window), items);
        QCOMPARE(toolbar->objectName(), QStringLiteral("MainToolBar"));
        for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
            // toolBarArea and toolBarBreak take a non-const pointer, hence the const_cast on the
            // found toolbars.
            QCOMPARE(window->toolBarArea(const_cast<QToolBar*>(bar)), Qt::TopToolBarArea);
            QVERIFY(!window->toolBarBreak(const_cast<QToolBar*>(bar)));
            QVERIFY(!bar->isMovable());
            QVERIFY(!bar->isFloatable());
            QVERIFY(!bar->toggleViewAction()->isVisible());
        }
        QCOMPARE(window->findChild<QWidget*>("Toolbar Categories")->toolTip(), QStringLiteral("Groups"));
        QCOMPARE(window->findChild<QWidget*>("Search bar")->toolTip(), QStringLiteral("Search"));
        QCOMPARE(window->findChild<QAbstractButton*>("mToolbarOptionButton")->toolTip(), QStringLiteral("Option"));
        QCOMPARE(window->findChild<QAbstractButton*>("mToolbarLockButton")->toolTip(), QStringLiteral("Lock"));
        // Every item except FlexibleSpace (index 4) has equal minimum and maximum sizes, so only
        // the space stretches.
        for (const QString& name : {items[0], items[1], items[2], items[3], items[5]}) {
            QWidget* item = window->findChild<QWidget*>(name);
            QCOMPARE(item->minimumSize(), item->maximumSize());
        }

        // A second set-up, and a reload, add nothing.
        controller_->setupToolbarForWindow(window);
        controller_->updateApplicationViews();
        // A second set-up that added toolbars would raise the count above the two toolbars: the
        // main one and the search one.
        QCOMPARE(window->findChildren<QToolBar*>().size(), 2);
        QCOMPARE(toolbarItems(window), items);
    }

    // A narrow window sends the other items to the toolbar's overflow menu, never the search
    // field; a wide one shows everything, the search at the right end.
    void theSearchFieldStaysInSightOnANarrowWindow()
    {
        QMainWindow* window = showMainWindow(1000);
        QVERIFY(window);
        QLineEdit* search = controller_->mainWindowViews()->searchField();
        QWidget* options = window->findChild<QWidget*>(QStringLiteral("Options toolbar"));
        QTRY_VERIFY(search->isVisible() && options->isVisible());
        // At 1000 wide the search field's right edge lies within 20 pixels of the window's right
        // edge.
        QVERIFY(search->mapTo(window, QPoint(search->width(), 0)).x() > window->width() - 20);

        // The window is shrunk to its smallest suggested width, which is narrow enough to push the
        // other toolbar items into the overflow menu.
        window->resize(window->minimumSizeHint().width(), 500);
        QTRY_VERIFY(!options->isVisible());
        QVERIFY(search->isVisible());
        const QRect shown(search->mapTo(window, QPoint()), search->size());
        QVERIFY2(window->rect().contains(shown), qPrintable(QStringLiteral("search at %1,%2 in a window %3 wide")
                                                                .arg(shown.x()).arg(shown.width()).arg(window->width())));
        // The search field keeps at least 180 pixels even in the narrowest window.
        QVERIFY(search->width() >= 180);
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("Toolbar Categories"))->isVisible());
    }

    // The details toggle stands where it was clicked, whether the pane hides or shows.
    void theDetailsToggleStaysUnderThePointer()
    {
        QMainWindow* window = showMainWindow(900);
        QVERIFY(window);
        for (int view = 0; view < 3; ++view) {
            controller_->changeView(view);
            QToolButton* toggle = controller_->recordButtons()->toggleInfoButton(view);
            QTRY_VERIFY(toggle->isVisible());
            const QPoint before = toggle->mapTo(window, QPoint());
            const bool shown = controller_->isDetailsPaneShown();
            toggle->click();
            QCOMPARE(controller_->isDetailsPaneShown(), !shown);
            // QTRY waits until the layout has settled. The second compare, after one more event
            // pass, catches a layout pass that would move the toggle afterwards.
            QTRY_COMPARE(toggle->mapTo(window, QPoint()), before);
            QCoreApplication::processEvents();
            QCOMPARE(toggle->mapTo(window, QPoint()), before);
        }
    }

    void theViewSwitchShowsThePlaceholderForTheTypes()
    {
        controller_->updateApplicationViews();
        auto* types = controller_->mainWindow()->findChild<QStackedWidget*>("Types");
        BKMainWindowViews* views = controller_->mainWindowViews();
        views->setTypesViewHidden(false);
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(types->toolTip(), QStringLiteral("Types"));
        controller_->selectTabView(2);
        // Tab 2 replaces the Types control with a placeholder and clears its tooltip.
        QCOMPARE(types->currentWidget()->objectName(), QStringLiteral("mToolbarTypesViewDummy"));
        QCOMPARE(types->toolTip(), QString());
        QCOMPARE(views->tabView()->currentIndex(), 2);
        QCOMPARE(views->currentView(), 2);
    }

    void initSubviewsFollowsTheUser_data()
    {
        QTest::addColumn<int>("lastView");
        QTest::addColumn<bool>("showDetails");
        QTest::addColumn<bool>("masking");
        QTest::addColumn<QString>("maskTitle");
        // The views are numbered 1 for list, 2 for tree and 0 for column; the mask action reads
        // "Unmask" while masking is on.
        QTest::newRow("list view, details, unmasked") << 1 << true << false << "Mask";
        QTest::newRow("tree view, no details, masked") << 2 << false << true << "Unmask";
        QTest::newRow("column view") << 0 << true << true << "Unmask";
    }
    void initSubviewsFollowsTheUser()
    {
        QFETCH(int, lastView);
        QFETCH(bool, showDetails);
        QFETCH(bool, masking);
        QFETCH(QString, maskTitle);
        const std::shared_ptr<OTVUser> user = store_->getCurrentUser();
        user->setMLastView(qint16(lastView));
        user->setMShowDetailOnPane(showDetails);
        // The masking state comes from the user defaults, not from the user record.
        BKUserDefaults::standardUserDefaults().setObject(masking, kMaskingStatus);
        int posted = 0;
        BKNotificationCenter::defaultCenter().addObserver(kPreferenceChangedNotification, this,
                                                          [&posted](const BKNotification&) { ++posted; });

        controller_->updateApplicationViews();
        BKMainWindowViews* views = controller_->mainWindowViews();
        QCOMPARE(views->currentView(), lastView);
        QCOMPARE(views->viewButtons()->checkedId(), lastView);
        QCOMPARE(views->tabView()->currentIndex(), lastView);
        QCOMPARE(controller_->isDetailsPaneShown(), showDetails);
        QCOMPARE(controller_->shouldMask(), masking);
        QCOMPARE(controller_->maskAction()->text(), maskTitle);
        QCOMPARE(controller_->maskAction()->data().toInt(), 401);
        QCOMPARE(controller_->unmaskButton()->toolTip(), maskTitle);
        QCOMPARE(controller_->detailsView()->shouldMask(), masking);
        QCOMPARE(posted, 1);
        QCOMPARE(controller_->mainWindow()->windowTitle(),
                 QStringLiteral("Ostrevin Darovazivu - ") + store_->getCurrentUser()->mUsername());

        // The mask command turns masking over and remembers it.
        controller_->maskAction()->trigger();
        QCOMPARE(controller_->shouldMask(), !masking);
        QCOMPARE(BKUserDefaults::standardUserDefaults().boolForKey(kMaskingStatus), !masking);
        controller_->updateApplicationViews();   // a reload does not set the views up again
        QCOMPARE(posted, 1);
    }

    void theDetailsPaneShowsTheSelectedRecord()
    {
        store_->getCurrentUser()->setMLastView(1);
        controller_->updateApplicationViews();
        BKMainWindowViews* views = controller_->mainWindowViews();
        views->listViewTypesTable()->selectRow(1);
        // Row 1 of the list holds the Visa record of the test vault, so selecting it fills the
        // details pane with that record.
        QCOMPARE(controller_->detailsView()->detailInfo(), vault_->records["Visa"]);
        QCOMPARE(controller_->itemPropertiesForTableViewSelectedRow(), vault_->records["Visa"]);
        views->listViewTypesTable()->clearSelection();
        QVERIFY(!controller_->detailsView()->detailInfo());
    }

    void theHeaderCopyButtonCopiesTheRealValue_data()
    {
        QTest::addColumn<bool>("masking");
        QTest::newRow("masked") << true;
        QTest::newRow("unmasked") << false;
    }

    // The card type masks its first field: the pane may hide it, its copy button never copies
    // the mask.
    void theHeaderCopyButtonCopiesTheRealValue()
    {
        QFETCH(bool, masking);
        store_->getCurrentUser()->setMLastView(1);
        controller_->updateApplicationViews();
        controller_->setShouldMask(masking);
        controller_->mainWindowViews()->listViewTypesTable()->selectRow(1);
        BKDetailsView* details = controller_->detailsView();
        QCOMPARE(details->detailInfo(), vault_->records["Visa"]);
        // The clipboard is cleared first, so text left from an earlier run cannot make the compare
        // pass.
        QGuiApplication::clipboard()->clear();
        // The pane is resized so that the copy button is laid out and can be clicked.
        details->resize(400, 300);
        QVERIFY(details->copyImageButton()->isVisibleTo(details));
        QTest::mouseClick(details->copyImageButton(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Visa"));
    }

    void showDetailsBringsThePaneBack_data()
    {
        // Each stored entry is the string form of a 500-high rectangle; the second entry is the
        // details pane.
        const auto rect = [](int x, int width) { return OTVStringFromRect(QRectF(x, 0, width, 500)); };
        QTest::addColumn<QStringList>("stored");
        // A pane stored as an empty rectangle, one stored 2 pixels wide, and no stored layout at
        // all must each still bring the pane back at a usable width.
        QTest::newRow("pane stored collapsed") << QStringList{rect(0, 794), OTVStringFromRect(QRectF())};
        QTest::newRow("pane stored 2 pixels wide") << QStringList{rect(0, 794), rect(796, 2)};
        QTest::newRow("no layout stored") << QStringList{};
    }

    // The pane was hidden at the last quit: Show Details brings it back at a width it can show,
    // whatever layout was stored; hidden and shown again, it keeps the width it had.
    void showDetailsBringsThePaneBack()
    {
        QFETCH(QStringList, stored);
        if (!stored.isEmpty())
            BKUserDefaults::standardUserDefaults().setObject(stored, kMainSplitViewAutosaveKey);
        store_->getCurrentUser()->setMShowDetailOnPane(false);
        QMainWindow* window = controller_->mainWindow();
        window->setGeometry(100, 100, 800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        controller_->updateApplicationViews();
        QVERIFY(!controller_->isDetailsPaneShown());

        controller_->toggleInfoViewFromMenu();
        QVERIFY(controller_->isDetailsPaneShown());
        BKSplitter* split = controller_->mainWindowViews()->mainSplitView();
        const int pane = split->sizes().at(1);
        // The pane must be between 30% and 70% of the splitter. In an 800-wide splitter that is
        // from 240 minus the handle width up to 560.
        QVERIFY2(pane >= int(0.3 * split->width()) - split->handleWidth() && pane <= int(0.7 * split->width()),
                 qPrintable(QStringLiteral("pane %1 of %2").arg(pane).arg(split->width())));

        // Sizes set by hand must survive a hide and show; the restored sizes are compared as they
        // were read back after setting.
        split->setSizes({430, split->width() - split->handleWidth() - 430});
        const QList<int> kept = split->sizes();
        controller_->toggleInfoViewFromMenu();
        QVERIFY(!controller_->isDetailsPaneShown());
        controller_->toggleInfoViewFromMenu();
        QCOMPARE(split->sizes(), kept);
    }

    // Ctrl+F in the main window goes to the search field with its text selected.
    void ctrlFSelectsTheSearchField()
    {
        controller_->updateApplicationViews();
        QMainWindow* window = controller_->mainWindow();
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QLineEdit* search = controller_->mainWindowViews()->searchField();
        search->setText(QStringLiteral("bank"));
        QWidget* table = controller_->mainWindowViews()->listViewTypesTable();
        table->setFocus();
        QTRY_VERIFY(!search->hasFocus());
        // The key goes to the widget that has the focus, as a real key press would, so the
        // window's shortcut is what moves the focus.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasFocus());
        QCOMPARE(search->selectedText(), QStringLiteral("bank"));
    }

    void savedColumnWidthsAreApplied_data()
    {
        QTest::addColumn<QList<int>>("saved");
        QTest::addColumn<QList<int>>("applied");   // columns 1 .. 14
        // Fourteen saved widths: 0 and -5 become 70, while 120 and 63 to 73 (60 plus 3 to 13) are
        // kept.
        QList<int> given{0, -5, 120};
        QList<int> expected{70, 70, 120};
        for (int i = 3; i < 14; ++i) {
            given.append(60 + i);
            expected.append(60 + i);
        }
        QTest::newRow("none or negative width is 70") << given << expected;
        // A list shorter than fourteen fills the missing columns with 70, and its 0 also becomes
        // 70.
        QTest::newRow("a short list") << QList<int>{90, 0} << QList<int>{90, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70};
    }
    void savedColumnWidthsAreApplied()
    {
        QFETCH(QList<int>, saved);
        QFETCH(QList<int>, applied);
        // Every column shown: a hidden one has no width on screen.
        store_->getCurrentUser()->setMColoumInfo(0x3FFF);
        store_->getCurrentUser()->setMLastView(1);
        controller_->updateApplicationViews();
        store_->getCurrentUser()->setMColoumWidthArray(saved);
        controller_->updateTableColumnWidth();
        BKTableView* table = controller_->mainWindowViews()->listViewTypesTable();
        QList<int> widths;
        for (int column = 1; column <= 14; ++column)
            widths.append(table->columnWidth(column));
        QCOMPARE(widths, applied);
    }

    void noSavedWidthsChangeNothing()
    {
        // With no saved widths, updateTableColumnWidth must leave widths set by hand alone, as the
        // 133 of column 5 shows.
        store_->getCurrentUser()->setMColoumWidthArray(std::nullopt);
        store_->getCurrentUser()->setMLastView(1);
        controller_->updateApplicationViews();
        BKTableView* table = controller_->mainWindowViews()->listViewTypesTable();
        table->setColumnWidth(5, 133);
        controller_->updateTableColumnWidth();
        QCOMPARE(table->columnWidth(5), 133);
    }

    // The list's text columns fill its width when it shows, and again when it grows; the image
    // columns keep theirs.
    void theListColumnsFillTheListsWidth()
    {
        store_->getCurrentUser()->setMColoumWidthArray(std::nullopt);
        QMainWindow* window = showMainWindow(BKMainWindowViews::kListViewTag, QRect(100, 100, 1000, 600));
        QVERIFY(window);
        BKTableView* table = controller_->mainWindowViews()->listViewTypesTable();
        const auto shownWidth = [table] {
            int sum = 0;
            for (int column = 0; column <= 14; ++column)
                sum += table->isColumnHidden(column) ? 0 : table->columnWidth(column);
            return sum;
        };
        // Column 14 keeps its width when the window grows; only the text columns take up the extra
        // space.
        const int attachment = table->columnWidth(14);
        QTRY_COMPARE(shownWidth(), table->viewport()->width());
        window->resize(1200, 600);
        QTRY_COMPARE(shownWidth(), table->viewport()->width());
        QCOMPARE(table->columnWidth(14), attachment);
        QCOMPARE(table->columnWidth(0), 28);
    }

    void widthsAndSortOrderAreStoredForAllTypes()
    {
        store_->getCurrentUser()->setMLastView(1);
        controller_->updateApplicationViews();
        BKMainWindowViews* views = controller_->mainWindowViews();
        BKTableView* table = views->listViewTypesTable();
        for (int column = 1; column <= 14; ++column)
            table->setColumnWidth(column, 50 + column);
        views->sortByColumn(6, false);
        controller_->saveTableColumnWidthToPreference();
        const QString user = store_->getCurrentUser()->mUserID();
        // Each column value holds the width in its low 16 bits, which the query masks out: 51, 53
        // and 64 are 50 plus columns 1, 3 and 14.
        const QString columns = rootValue(QStringLiteral(
            "SELECT CONCAT_WS(',', COLUMN1 & 65535, COLUMN3 & 65535, COLUMN14 & 65535) FROM vivododadi.COLUMNINFOTABLE "
            "WHERE USERID='%1' AND TYPEID='000000000000FFFF'").arg(user));
        QCOMPARE(columns, QStringLiteral("51,53,64"));
        QCOMPARE(ViewsTestVault::storedPreference(server_, "SORTINFO", user),
                 QString::number(OTVStoredSortInfo(SortSpec{"6", false})));
        QVERIFY(alerts_->alerts.isEmpty());
    }

    void startingInAnotherViewKeepsTheSavedWidths()
    {
        QList<int> saved;
        for (int column = 1; column <= 14; ++column)
            saved.append(40 + column);
        const std::shared_ptr<OTVUser> user = store_->getCurrentUser();
        user->setMColoumWidthArray(saved);
        user->setMColoumInfo(0x3FFF);   // every column shown
        // The saved widths are written to the server before the views start, so the stored row
        // already holds 42 for column 2.
        QCOMPARE(store_->setColumnWidthDetails(saved, 0), int(kOTVStatusOK));
        user->setMLastView(0);
        controller_->updateApplicationViews();
        BKMainWindowViews* views = controller_->mainWindowViews();
        views->changeView(BKMainWindowViews::kTreeViewTag);
        const QString query = QStringLiteral("SELECT COLUMN2 & 65535 FROM vivododadi.COLUMNINFOTABLE WHERE USERID='%1' "
                                             "AND TYPEID='000000000000FFFF'").arg(user->mUserID());
        // Leaving a view other than the list does not overwrite the stored widths with the list's
        // unshown ones.
        QCOMPARE(rootValue(query), QStringLiteral("42"));
        // The list shows them; leaving it stores what it shows.
        views->changeView(BKMainWindowViews::kListViewTag);
        QCOMPARE(views->listViewTypesTable()->columnWidth(2), 42);
        views->listViewTypesTable()->setColumnWidth(2, 99);
        views->changeView(BKMainWindowViews::kColumnViewTag);
        // Leaving the list stores what it shows, so the 99 set by hand reaches the server.
        QCOMPARE(rootValue(query), QStringLiteral("99"));
    }

    void aResizeKeepsTheSmartListAndRecordsTheFrame()
    {
        QMainWindow* window = showMainWindow(BKMainWindowViews::kColumnViewTag, QRect(100, 200, 900, 600));
        QVERIFY(window);
        BKSplitter* smart = controller_->mainWindowViews()->smartTypeSplitView();
        const QList<int> before = smart->sizes();
        const int total = before[0] + before[1];
        smart->setSizes({total - 60, 60});
        window->resize(910, 600);
        // A smart list set to 60 is expected at 92 after the resize, with the total kept, because
        // only the split point moves.
        QTRY_COMPARE(smart->sizes(), (QList<int>{total - 92, 92}));
        // Each resize records the window's frame in the user's window position.
        QCOMPARE(store_->getCurrentUser()->mWindowPosition(), QRectF(window->geometry()));
        // A smart list high enough keeps its height.
        smart->setSizes({total - 150, 150});
        window->resize(920, 600);
        QTRY_COMPARE(store_->getCurrentUser()->mWindowPosition(), QRectF(window->geometry()));
        QCOMPARE(smart->sizes(), (QList<int>{total - 150, 150}));
    }

    void theLayoutComesBackAfterARestart()
    {
        QMainWindow* window = showMainWindow(BKMainWindowViews::kListViewTag, QRect(100, 200, 800, 600));
        QVERIFY(window);
        BKMainWindowViews* views = controller_->mainWindowViews();
        views->sortByColumn(5, false);
        views->listViewTypesTable()->setColumnWidth(3, 155);
        views->mainSplitView()->setSizes({470, 326});
        const QList<int> mainSizes = views->mainSplitView()->sizes();
        // The widths are saved on leaving the list, so switching to the tree and back stores the
        // width of 155.
        views->changeView(BKMainWindowViews::kTreeViewTag);   // saves the widths on leaving the list
        views->changeView(BKMainWindowViews::kListViewTag);
        // What the quit saves: the views' layout, and the frame that the window's moves and
        // resizes recorded for the user.
        controller_->saveApplicationViewsLayout();
        QCOMPARE(store_->getCurrentUser()->mWindowPosition(), QRectF(100, 200, 800, 600));
        int status = kOTVStatusOK;
        store_->saveBasicPreferencesForUser(*store_->getCurrentUser(), &status);
        QCOMPARE(status, int(kOTVStatusOK));
        const QString user = store_->getCurrentUser()->mUserID();
        // Top-left based: left, top, right, bottom, not maximised.
        QCOMPARE(ViewsTestVault::storedPreference(server_, "WINDOWPOS", user), QStringLiteral("0100 0200 0900 0800 0000"));

        // A new start of the program.
        alerts_.reset();
        controller_.reset();
        // A new store and controller stand for a fresh start: everything checked below must come
        // from what was saved on the server.
        store_ = std::make_unique<OTVDataBase>();
        QVERIFY(ViewsTestVault::open(*store_, server_, false));
        newController();
        QCOMPARE(store_->getCurrentUser()->mWindowPosition(), QRectF(100, 200, 800, 600));
        window = controller_->mainWindow();
        // The window is placed at the stored frame, as a start would place it.
        window->setGeometry(store_->getCurrentUser()->mWindowPosition().toRect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        controller_->updateApplicationViews();
        views = controller_->mainWindowViews();
        QCOMPARE(views->currentView(), int(BKMainWindowViews::kListViewTag));
        QCOMPARE(views->sortDescriptors().first(), (SortSpec{"5", false}));
        QCOMPARE(views->listViewTypesTable()->columnWidth(3), 155);
        QCOMPARE(views->mainSplitView()->sizes(), mainSizes);
        // The user's detail panel width is the first size of the main split view.
        QCOMPARE(store_->getCurrentUser()->mDetailPanelWidth(), mainSizes.first());
        // The group saved in init comes back as the selected group.
        QCOMPARE(views->selectedGroup(), store_->groupWithUID(vault_->groups["Banking"]->mGroupUID()));
    }

    // A column row that another account forged, or that an old vault holds damaged, never
    // breaks the list: after a restart every width it shows lies within the list's range, and
    // the row's sound widths come through.
    void aForgedColumnRowShowsTheListWithSaneWidths()
    {
        const QString user = store_->getCurrentUser()->mUserID();
        const QStringList forged{"-1", "9223372036854775807", "-9223372036854775808", "65535", "131071",
                                 "4294967295"};
        QString values;
        for (int column = 1; column <= 14; ++column)
            values += QLatin1Char(',') + forged.value(column - 1, QString::number((1 << 16) | 90));
        server_.execAsRoot(QStringLiteral("REPLACE INTO vivododadi.COLUMNINFOTABLE VALUES ('%1', '%2'%3)")
                               .arg(user, kAllCategoriesUID, values));

        alerts_.reset();
        // The forged row is read only when the vault is opened, so the program is started again
        // with a new store and controller.
        controller_.reset();
        store_ = std::make_unique<OTVDataBase>();
        QVERIFY(ViewsTestVault::open(*store_, server_, false));
        newController();
        QVERIFY(showMainWindow(BKMainWindowViews::kListViewTag, QRect(100, 100, 1000, 600)));
        BKTableView* table = controller_->mainWindowViews()->listViewTypesTable();
        for (int column = 1; column <= 14; ++column) {
            const int width = table->columnWidth(column);
            QVERIFY2(width >= 0 && width <= kWidestListColumn,
                     qPrintable(QStringLiteral("column %1 is %2 wide").arg(column).arg(width)));
            // Only columns 3 and 4, which hold the lowest 64-bit value and 65535, are expected
            // hidden.
            QCOMPARE(table->isColumnHidden(column), column == 3 || column == 4);
        }
        // The -1 of column 1 shows as the widest allowed list column.
        QCOMPARE(table->columnWidth(1), kWidestListColumn);
        QCOMPARE(table->columnWidth(7), 90);
        // No alert is shown: the forged row is handled without telling the user.
        QVERIFY(alerts_->alerts.isEmpty());
    }

private:
    // The main window at `frame`, showing `view` as the user's last view; null when it does not
    // show.
    QMainWindow* showMainWindow(int view, const QRect& frame)
    {
        // The last view is set before updateApplicationViews, because the views start in the
        // user's last view.
        store_->getCurrentUser()->setMLastView(view);
        controller_->updateApplicationViews();
        QMainWindow* window = controller_->mainWindow();
        window->setGeometry(frame);
        window->show();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
};

QTEST_MAIN(ControllerViewsTest)
#include "ControllerViewsTest.moc"

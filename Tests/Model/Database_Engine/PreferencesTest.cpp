// The user's preference row against a real server: creation with its defaults, the login read,
// the savers and the accessors on the logged-in user.
#include "StoreTestSupport.h"

#include "Model/Database_Engine/OTVFontName.h"
#include "Model/Database_Engine/OTVPreferenceCodecs.h"
#include "Model/OTVType.h"
#include "Model/OTVUser.h"
#include "Platform/BKUserDefaults.h"
#include "Support/TemporarySettings.h"

#include <QFontDatabase>

namespace {

// Both user IDs and kTypeX are 16 characters, the longest ID the store accepts. The refusal cases
// go one past it by appending "0", which gives 17 characters and kOTVStatusValueTooLong.
const QString kUserA = QStringLiteral("00000000000000A1");
const QString kUserB = QStringLiteral("00000000000000B2");
const QString kTypeX = QStringLiteral("0000000000000A0A");

// Every preference that the row or the column layout holds, one "name=value" line each, so
// that two users compare field by field.
QStringList describe(const OTVUser& user)
{
    // Each accessor is read once into a local so that one snapshot of the user gives every line.
    // Calling describe before and after a read therefore shows exactly which fields the read
    // changed.
    const QRectF frame = user.mWindowPosition();
    const QFont font = user.mTextFont();
    const std::optional<SortSpec>& sorting = user.mSortingInfo();
    QStringList widths;
    // An absent width array gives an empty loop here. The returned line still tells "none" from an
    // empty list because it tests the optional itself, not the joined text.
    for (int width : user.mColoumWidthArray().value_or(QList<int>()))
        widths.append(QString::number(width));
    // One "name=value" string per field, so that a failed list comparison in gtest names the
    // differing field. mColoumInfo is printed in base 16, so 0x2407 appears as "2407".
    return {
        "mUserID=" + user.mUserID(),
        "mUsername=" + user.mUsername(),
        "mCurrentType=" + user.mCurrentType(),
        "mCurrentGroup=" + user.mCurrentGroup(),
        QString::asprintf("mWindowPosition=%g %g %g %g", frame.x(), frame.y(), frame.width(), frame.height()),
        "mSortingInfo=" + (sorting ? sorting->key + (sorting->ascending ? " ascending" : " descending") : "none"),
        QStringLiteral("mShowDetailOnPane=%1").arg(user.mShowDetailOnPane()),
        QStringLiteral("mDetailPanelWidth=%1").arg(user.mDetailPanelWidth()),
        QStringLiteral("mAutoLOck=%1").arg(user.mAutoLOck()),
        QStringLiteral("mTextFont=%1 bold %2 italic %3 %4 pt")
            .arg(font.family())
            .arg(font.bold())
            .arg(font.italic())
            .arg(font.pointSizeF()),
        "mRowColor=" + user.mRowColor().name(),
        QStringLiteral("mLockTime=%1").arg(user.mLockTime()),
        QStringLiteral("mMAxLockTime=%1").arg(user.mMAxLockTime()),
        QStringLiteral("mPwdGenFlag=%1").arg(user.mPwdGenFlag()),
        QStringLiteral("mHintQuestionNumber=%1").arg(user.mHintQuestionNumber()),
        "mHintAnswer=" + user.mHintAnswer(),
        "mHintEntered=" + user.mHintEntered(),
        QStringLiteral("mLastView=%1").arg(user.mLastView()),
        QStringLiteral("mAutoSubmit=%1").arg(user.mAutoSubmit()),
        QStringLiteral("mClipBoardOnExit=%1").arg(user.mClipBoardOnExit()),
        QStringLiteral("mClearClipBoardTimer=%1").arg(user.mClearClipBoardTimer()),
        QStringLiteral("mLoginAttemptCount=%1").arg(user.mLoginAttemptCount()),
        "mColoumWidthArray=" + (user.mColoumWidthArray() ? widths.join(' ') : "none"),
        QStringLiteral("mColoumInfo=%1").arg(user.mColoumInfo(), 0, 16),
    };
}

// The default frame depends on the size of the screen the tests run on. Tests therefore compute it
// here rather than hard-coding numbers, and compare the read frame against it.
QRectF defaultFrameOfTheScreen()
{
    const QSizeF screen = OTVMainScreenSize();
    return OTVUser::defaultFrame(screen.width(), screen.height());
}

} // namespace

// The store with its logged-in user opened up.
class PreferenceStore : public StoreProbe {
public:
    using OTVDataBase::mCurrentUser_;

    // Makes `userID` the logged-in user, as the login step does, with every default.
    std::shared_ptr<OTVUser> logIn(const QString& userID)
    {
        // A new OTVUser replaces the current one on every call. Any shared_ptr a test still holds
        // from an earlier logIn stays valid, but the store's accessors and savers now act only on
        // this new user.
        mCurrentUser_ = OTVUser::createUser();
        mCurrentUser_->setMUserID(userID);
        return mCurrentUser_;
    }

    // The login read of the user's preferences; the status it ends with.
    int readPreferences(OTVUser& user)
    {
        // Starts at -1 so that a read which never writes the status returns -1 rather than a value
        // left over from an earlier call.
        int code = -1;
        readUserPreferenceForTableForUser(user, &code);
        return code;
    }
};

class Preferences : public StoreTest {
public:
    // Every test starts with an administrator connection and two USERTABLE rows. A preference row
    // for an ID that USERTABLE lacks is not written, as the refusal cases show with
    // kOTVStatusNothingWritten.
    void SetUp() override
    {
        StoreTest::SetUp();
        // ASSERT_EQ inside SetUp stops the set-up at a failed connection. The user rows below are
        // then never added, and gtest does not run the test body.
        ASSERT_EQ(connect(store, server.admin), kOTVStatusOK);
        addUserRow(kUserA, "alice");
        addUserRow(kUserB, "bob");
    }

    // Runs through the root helper, so the row is written outside the store's own session and its
    // checks.
    void addUserRow(const QString& userID, const QString& name) const
    {
        root(QStringLiteral("INSERT INTO vivododadi.USERTABLE (USERID, USERNAME) VALUES ('%1', '%2')")
                 .arg(userID, name));
    }

    // The column argument may list several columns, separated by commas. The value then comes back
    // joined with '|', as the font test's "ArialMT|200|0|12" shows.
    QString preference(const QString& userID, const QString& column) const
    {
        return rootValue(QStringLiteral("SELECT %1 FROM vivododadi.APPPREFTABLE WHERE USERID='%2'").arg(column, userID));
    }

    // The assignment is any SET clause, such as "LASTVIEW=7". The damaged-value cases use this to
    // put values in the row that the store itself would not write.
    void setPreference(const QString& userID, const QString& assignment) const
    {
        root(QStringLiteral("UPDATE vivododadi.APPPREFTABLE SET %1 WHERE USERID='%2'").arg(assignment, userID));
    }

    QStringList columnRows(const QString& userID) const
    {
        return rootRows(QStringLiteral("SELECT * FROM vivododadi.COLUMNINFOTABLE WHERE USERID='%1'").arg(userID));
    }

    // One string per row, with the columns joined by '|'. An empty list means the user has no
    // preference row.
    QStringList preferenceRows(const QString& userID) const
    {
        return rootRows(QStringLiteral("SELECT * FROM vivododadi.APPPREFTABLE WHERE USERID='%1'").arg(userID));
    }

    // The same start-at--1 status capture as readPreferences, for the create call that inserts the
    // default row.
    int createRow(const QString& userID, const QString& name)
    {
        int code = -1;
        store.initUserPreferencesForUser(userID, name, &code);
        return code;
    }

    // The store every test uses. It is connected as administrator in SetUp; its logged-in user is
    // set only by logIn.
    PreferenceStore store;
};

// All 41 columns of a new row, in the order of the table (a slip in the order or the kind of a
// binding shows here).
TEST_F(Preferences, ANewRowHoldsEveryDefault)
{
    // The 41 defaults below are compared positionally. A binding that is out of order, or has the
    // wrong type, moves or changes a value in the joined row.
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const QStringList expected = {
        kUserA, "alice", "000000000000FFFF", kUserA,   // USERID .. CURRENTCATEGORY
        "",                                           // WINDOWPOS
        "65539", "1", "290", "1",                     // SORTINFO, SHOWDETAILPANE, DETAILPANEWIDTH, AUTOLOCK
        "13", "0", "0", "0", "400",                   // FONTHEIGHT .. FONTWEIGHT
        "0", "0", "0", "1", "0", "0", "0", "0",       // FONTITALIC .. FONTPITCHANDFAMILY
        "ArialMT", "16777215", "10", "60", "65535",   // FONTNAME .. PWDGENFLAG
        "0", "0", "0", "", "",                        // search flags, HINTQNO, HINTQANSWER, HINTQUESTION
        "1", "0", "0", "0", "30", "0", "0",           // LASTVIEW .. LOGINATTEMPTCOUNT
        "65537", "65537",                             // EXPORTIMPORTTIP, BACKUPRESTORETIP
    };
    // Checks the literal list itself first. Without this, a dropped or doubled entry would only
    // show as a confusing mismatch of the joined row.
    ASSERT_EQ(expected.size(), 41);
    EXPECT_EQ(preferenceRows(kUserA), QStringList{expected.join('|')});
    // Only alice's row was created; bob's USERTABLE row alone gives him no preference row.
    EXPECT_TRUE(preferenceRows(kUserB).isEmpty());
}

// What cannot make a sound row is refused, and nothing is written.
TEST_F(Preferences, ARowThatCannotBeMadeIsRefused)
{
    // Each case pairs arguments with the exact status expected. The status tells a row the server
    // skipped (NothingWritten) from a value rejected for length, and from a statement error.
    struct Case {
        const char* what;
        QString userID;
        QString name;
        int status;
    };
    const Case cases[] = {
        {"no USERTABLE row (the server would ignore the row)", "00000000000000C3", "carol", kOTVStatusNothingWritten},
        {"a name longer than its 40 characters", kUserA, QString(41, 'n'), kOTVStatusValueTooLong},
        {"an ID longer than its 16 characters", kUserA + "0", "alice", kOTVStatusValueTooLong},
        {"no ID", QString(), "alice", kOTVStatusDatabaseError},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure in this iteration with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(createRow(c.userID, c.name), c.status);
    }
    // Counts the whole table, not one user. This shows that none of the four refused cases,
    // including both for kUserA, left a row behind.
    EXPECT_EQ(rootValue("SELECT COUNT(*) FROM vivododadi.APPPREFTABLE"), "0");

    // A name of exactly 40 characters fits; the code pointer may be null.
    store.initUserPreferencesForUser(kUserA, QString(40, 'n'), nullptr);
    // 40 characters is the boundary that the 41-character case exceeds. Passing nullptr also
    // checks that the create tolerates having no status pointer.
    EXPECT_EQ(rootValue("SELECT USERNAME FROM vivododadi.APPPREFTABLE"), QString(40, 'n'));
}

TEST_F(Preferences, ALostConnectionIsReportedAndGivesItsOwnStatus)
{
    // Makes the insert of the preference row fail with server error 2013, the lost-connection
    // code. The store must answer kOTVStatusClientError rather than the general database error,
    // and post DB_COMM_LOST with that number.
    store.statementFaults().failExecution(kQueryInsertAppPreferences, 1, 2013);
    EXPECT_EQ(createRow(kUserA, "alice"), kOTVStatusClientError);
    EXPECT_EQ(notifications.posts(), QStringList{"DB_COMM_LOST(2013)"});
    EXPECT_TRUE(preferenceRows(kUserA).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The login read

TEST_F(Preferences, TheFirstLoginReadsTheDefaults)
{
    // The row is created first, so this read sees exactly the 41 defaults of
    // ANewRowHoldsEveryDefault. Those defaults map to the fields as follows.
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    user->setMHintAnswer("left over");
    ASSERT_EQ(store.readPreferences(*user), kOTVStatusOK);

    // "ArialMT" where it is installed, else the fallback, at 13 points.
    const std::optional<QFont> arial = OTVFontFromStoredName("ArialMT");
    // Column WINDOWPOS is empty in a new row, so the read falls back to the screen's default
    // frame.
    const QRectF frame = defaultFrameOfTheScreen();
    // Several fields are derived from the stored numbers. SORTINFO 65539 is 65536 + 3, which reads
    // as key "3" with bit 16 set, meaning ascending. ROWCOLOR 16777215 is 0xFFFFFF, which gives
    // #ffffff. FONTWEIGHT 400 reads as not bold.
    const QStringList expected = {
        "mUserID=" + kUserA,
        "mUsername=alice",
        "mCurrentType=000000000000FFFF",
        "mCurrentGroup=" + kUserA,
        QString::asprintf("mWindowPosition=%g %g %g %g", frame.x(), frame.y(), frame.width(), frame.height()),
        "mSortingInfo=3 ascending",
        "mShowDetailOnPane=1",
        "mDetailPanelWidth=290",
        "mAutoLOck=1",
        QStringLiteral("mTextFont=%1 bold 0 italic 0 13 pt").arg(arial ? arial->family() : "Lucida Grande"),
        "mRowColor=#ffffff",
        "mLockTime=10",
        "mMAxLockTime=60",
        "mPwdGenFlag=255",   // the low 8 bits of 0xFFFF
        "mHintQuestionNumber=0",
        "mHintAnswer=",      // the hint columns are not read at login
        "mHintEntered=",
        "mLastView=1",
        "mAutoSubmit=0",
        "mClipBoardOnExit=0",
        "mClearClipBoardTimer=30",
        "mLoginAttemptCount=0",
        "mColoumWidthArray=none",   // no column layout stored yet
        "mColoumInfo=2407",
    };
    // Compares all fields at once, so the read must also leave untouched the fields that no column
    // feeds.
    EXPECT_EQ(describe(*user), expected);
}

// Every preference written through the store comes back, field for field, in a fresh store;
// the other user's row is untouched.
TEST_F(Preferences, EveryPreferenceComesBackInAFreshStore)
{
    // The bold oblique DejaVu face must exist. Otherwise QFontDatabase gives a different font, and
    // the round trip below would fail for reasons outside the store.
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans")) << "the DejaVu fonts are not installed";
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    ASSERT_EQ(createRow(kUserB, "bob"), kOTVStatusOK);
    // A snapshot of bob's row, so the end of the test can prove that none of alice's savers
    // touched it.
    const QStringList rowOfB = preferenceRows(kUserB);

    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    ASSERT_EQ(store.readPreferences(*user), kOTVStatusOK);
    user->setMCurrentGroup("00000000000000C4");
    user->setMWindowPosition(QRectF(40, 30, 700, 500));
    user->setMSortingInfo(SortSpec{"7", false});
    user->setMShowDetailOnPane(false);
    user->setMDetailPanelWidth(345);
    user->setMAutoLOck(false);
    user->setMTextFont(QFontDatabase::font("DejaVu Sans", "Bold Oblique", 15));
    user->setMRowColor(QColor(0x11, 0x22, 0x33));
    user->setMLockTime(25);
    user->setMMAxLockTime(60);
    user->setMPwdGenFlag(0x2D);
    user->setMLastView(2);
    user->setMAutoSubmit(true);
    user->setMClipBoardOnExit(true);
    user->setMClearClipBoardTimer(5);
    user->setMLoginAttemptCount(3);
    user->setMColoumInfo(0x1C05);
    // The desktop reports a maximised window. The saved WINDOWPOS must take that from the desktop
    // service, asked exactly once across all the savers below.
    services.mainWindowMaximised = true;

    int code = -1;
    store.saveOptionPanelPreferencesForUser(*user, &code);
    EXPECT_EQ(code, kOTVStatusOK);
    store.saveBasicPreferencesForUser(*user, &code);
    EXPECT_EQ(code, kOTVStatusOK);
    EXPECT_EQ(store.saveLastViewForUser(*user), kOTVStatusOK);
    EXPECT_EQ(store.saveCurrentGroupForUser(*user), kOTVStatusOK);
    EXPECT_EQ(store.saveToggleInfoForUser(*user), kOTVStatusOK);
    EXPECT_EQ(store.saveSortInfoForUser(*user), kOTVStatusOK);
    EXPECT_EQ(store.savePasswordGeneratorFlagForUser(*user), kOTVStatusOK);
    EXPECT_EQ(store.saveNumberOfAttemptsForUser(*user), kOTVStatusOK);
    // Widths 10, 20, … up to 10 × kListNoOfColumns, all different, so that a shifted column would
    // be seen. Index 0 stores them as the layout for all types.
    QList<int> widths;
    for (int i = 1; i <= kListNoOfColumns; ++i)
        widths.append(i * 10);
    EXPECT_EQ(store.setColumnWidthDetails(widths, 0), kOTVStatusOK);

    // section(' ', 4) keeps the fifth space-separated field of WINDOWPOS onward. Here that field
    // is the maximised flag "0001".
    EXPECT_EQ(preference(kUserA, "WINDOWPOS").section(' ', 4), "0001");   // maximised, as the desktop said
    EXPECT_EQ(services.count("isMainWindowMaximied"), 1);
    // The colour is stored with red in the low byte. QColor(0x11, 0x22, 0x33) becomes 0x332211,
    // which is 3351057.
    EXPECT_EQ(preference(kUserA, "ROWCOLOR"), QString::number(0x332211));   // 0x00BBGGRR

    // A second connection with its own logged-in user. Everything compared below must therefore
    // come from the server, not from state the first store kept.
    PreferenceStore fresh;
    ASSERT_EQ(connect(fresh, server.admin), kOTVStatusOK);
    const std::shared_ptr<OTVUser> read = fresh.logIn(kUserA);
    ASSERT_EQ(fresh.readPreferences(*read), kOTVStatusOK);
    EXPECT_EQ(describe(*read), describe(*user));

    EXPECT_EQ(preferenceRows(kUserB), rowOfB);
    // The column layout was saved for alice alone, so bob still has no COLUMNINFOTABLE row.
    EXPECT_TRUE(columnRows(kUserB).isEmpty());
}

// A user without a row keeps every field, its column layout included; the load goes on.
TEST_F(Preferences, AUserWithoutARowKeepsItsFields)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    // Bob gets a column layout but no preference row. COLUMN1 is 65636, which is 65536 + 100.
    root(QStringLiteral("INSERT INTO vivododadi.COLUMNINFOTABLE VALUES ('%1', '000000000000FFFF', "
                        "65636, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)").arg(kUserB));
    const std::shared_ptr<OTVUser> user = store.logIn(kUserB);
    user->setMLastView(2);
    const QStringList before = describe(*user);
    EXPECT_EQ(store.readPreferences(*user), kOTVStatusOK);
    // Even with that column row present, the read leaves every field as it was, mColoumWidthArray
    // still "none". Meanwhile readPreferences still returns kOTVStatusOK.
    EXPECT_EQ(describe(*user), before);
}

// One row per user, whatever adds one: a second create writes nothing and keeps the first
// row. A vault whose rows earlier versions doubled keeps the oldest of each user's rows (the
// one readers took) at the next administrator's login, and its savers change that one.
TEST_F(Preferences, OneRowPerUser)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    // Marks alice's first row with LASTVIEW 7, so the test can later tell it apart from the
    // duplicates added below.
    setPreference(kUserA, "LASTVIEW=7");
    // A second create for the same user writes nothing and leaves LASTVIEW 7 in place.
    EXPECT_EQ(createRow(kUserA, "alice"), kOTVStatusNothingWritten);
    EXPECT_EQ(preferenceRows(kUserA).size(), 1);
    EXPECT_EQ(preference(kUserA, "LASTVIEW"), "7");

    // As earlier versions made the table: its user ID under a plain key.
    root("ALTER TABLE vivododadi.APPPREFTABLE ADD KEY USERID (USERID), DROP KEY ONEROWPERUSER");
    // Alice's extra rows carry LASTVIEW 3 and 4, after her original 7; bob's only row has LASTVIEW
    // 5.
    root(QStringLiteral("INSERT INTO vivododadi.APPPREFTABLE (USERID, USERNAME, LASTVIEW) VALUES ('%1', 'alice', 3), "
                        "('%1', 'alice', 4), ('%2', 'bob', 5)").arg(kUserA, kUserB));
    // Connecting a new administrator store is what removes the duplicates. Only alice's oldest
    // row, with LASTVIEW 7, and bob's single row remain.
    PreferenceStore administrator;
    ASSERT_EQ(connect(administrator, server.admin), kOTVStatusOK);
    EXPECT_EQ(rootRows(QStringLiteral("SELECT USERID, LASTVIEW FROM vivododadi.APPPREFTABLE ORDER BY USERID")),
              (QStringList{kUserA + "|7", kUserB + "|5"}));
    // The unique rule is back after the administrator's login, so bob, who already has a row,
    // cannot get a second one.
    EXPECT_EQ(createRow(kUserB, "bob"), kOTVStatusNothingWritten);
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    ASSERT_EQ(store.readPreferences(*user), kOTVStatusOK);
    // The login read takes the surviving row, the one with 7, not either of the removed
    // duplicates.
    EXPECT_EQ(user->mLastView(), 7);
}

// Each account writes only its own row, whatever client it uses: the server refuses another
// user's row (its auto-lock, sleep time, password hint) to a vault user's account, and its own
// row under any name but its own, and takes the account's own. Administrators write every row.
TEST_F(Preferences, AnAccountWritesOnlyItsOwnRow)
{
    // Removes an account left by an earlier run, so that the CREATE USER below does not fail.
    root("DROP USER IF EXISTS 'carol'@'%'");
    root("CREATE USER 'carol'@'%' IDENTIFIED BY 'carol pw'");
    // Carol gets plain row rights on the whole schema. Every refusal below therefore comes from
    // the server's checks, not from missing privileges.
    root("GRANT SELECT, INSERT, UPDATE, DELETE ON vivododadi.* TO 'carol'@'%'");
    const QString kCarol = QStringLiteral("00000000000000C3");
    addUserRow(kCarol, "carol");
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    ASSERT_EQ(createRow(kCarol, "carol"), kOTVStatusOK);
    const QStringList aliceBefore = preferenceRows(kUserA);

    // A raw connector connection as carol, outside the store, so that the checks must hold for any
    // client's statements.
    std::unique_ptr<sql::Connection> carol = server.connect({"carol", "carol pw"});
    ASSERT_TRUE(carol);
    std::unique_ptr<sql::Statement> statement(carol->createStatement());
    statement->execute("USE vivododadi");
    struct Case {
        const char* what;
        QString sql;
        bool allowed;
    };
    // The cases run in order and depend on it. Carol's row is deleted, then refused under
    // "newadmin", then inserted again as "carol". The later sleep-time and hint updates hit that
    // new row.
    const Case cases[] = {
        {"another's auto-lock", "UPDATE APPPREFTABLE SET AUTOLOCK=0, SLEEPMINUTES=0 WHERE USERID='" + kUserA + "'", false},
        {"another's hint", "UPDATE APPPREFTABLE SET HINTQUESTION='false hint', HINTQNO=3 WHERE USERID='" + kUserA + "'", false},
        {"every row", "UPDATE APPPREFTABLE SET SLEEPMINUTES=0", false},
        {"own row given away", "UPDATE APPPREFTABLE SET USERID='" + kUserA + "' WHERE USERID='" + kCarol + "'", false},
        {"another's row deleted", "DELETE FROM APPPREFTABLE WHERE USERID='" + kUserA + "'", false},
        {"a row for another", "INSERT INTO APPPREFTABLE (USERID, USERNAME) VALUES ('" + kUserB + "', 'bob')", false},
        // A name in the rows counts as taken: no new administrator nor vault user could have it.
        {"own row under another's name", "UPDATE APPPREFTABLE SET USERNAME='bob' WHERE USERID='" + kCarol + "'", false},
        {"own row under a free name", "UPDATE APPPREFTABLE SET USERNAME='newadmin' WHERE USERID='" + kCarol + "'", false},
        {"own name in other letters", "UPDATE APPPREFTABLE SET USERNAME='Carol' WHERE USERID='" + kCarol + "'", false},
        {"own name kept", "UPDATE APPPREFTABLE SET USERNAME='carol' WHERE USERID='" + kCarol + "'", true},
        {"own row deleted", "DELETE FROM APPPREFTABLE WHERE USERID='" + kCarol + "'", true},
        {"own row anew under a free name", "INSERT INTO APPPREFTABLE (USERID, USERNAME) VALUES ('" + kCarol + "', 'newadmin')", false},
        {"own row anew", "INSERT INTO APPPREFTABLE (USERID, USERNAME) VALUES ('" + kCarol + "', 'carol')", true},
        {"own sleep time", "UPDATE APPPREFTABLE SET SLEEPMINUTES=7 WHERE USERID='" + kCarol + "'", true},
        {"own hint", "UPDATE APPPREFTABLE SET HINTQNO=2 WHERE USERID='" + kCarol + "'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int error = 0;
        try {
            // A refused statement throws sql::SQLException. error keeps 0 only when the statement
            // ran.
            statement->execute(c.sql.toStdString());
        } catch (const sql::SQLException& e) {
            error = e.getErrorCode();
        }
        // 1644 is the error MySQL gives for an unhandled SIGNAL. Every refused statement must end
        // with exactly that code, not some other failure.
        EXPECT_EQ(error, c.allowed ? 0 : 1644);
        // Checked after every case, allowed or not: alice's row stays byte for byte the same, and
        // bob never gains a row.
        EXPECT_EQ(preferenceRows(kUserA), aliceBefore);
        EXPECT_TRUE(preferenceRows(kUserB).isEmpty());
    }
    EXPECT_EQ(preference(kCarol, "SLEEPMINUTES"), "7");
    EXPECT_EQ(preference(kCarol, "HINTQNO"), "2");
    // Only alice and carol remain. Neither "bob" nor "newadmin" entered the table under carol's
    // ID.
    EXPECT_EQ(rootRows("SELECT USERNAME FROM vivododadi.APPPREFTABLE ORDER BY USERNAME"),
              (QStringList{"alice", "carol"}));

    // The store's savers, in carol's own session, write her row as before.
    {
        PreferenceStore own;
        ASSERT_EQ(connect(own, {"carol", "carol pw"}), kOTVStatusOK);
        const std::shared_ptr<OTVUser> user = own.logIn(kCarol);
        user->setMPwdGenFlag(0x21);
        // The store's saver in carol's own session. 0x21 is stored as 33.
        EXPECT_EQ(own.savePasswordGeneratorFlagForUser(*user), kOTVStatusOK);
        EXPECT_EQ(preference(kCarol, "PWDGENFLAG"), "33");
    }
    // An administrator's session writes another's row.
    const std::shared_ptr<OTVUser> alice = store.logIn(kUserA);
    alice->setMPwdGenFlag(0x22);
    // The administrator session may write alice's row. 0x22 is stored as 34.
    EXPECT_EQ(store.savePasswordGeneratorFlagForUser(*alice), kOTVStatusOK);
    EXPECT_EQ(preference(kUserA, "PWDGENFLAG"), "34");
    // Drops the account again. A failed ASSERT above ends the test before this line, so SetUp's
    // drop at the start of the test is what cleans up after a failure.
    root("DROP USER IF EXISTS 'carol'@'%'");
}

// The same for the column settings and the viewed and modified lists: an account writes only
// its own rows there (another's could be emptied or given settings that break its list), and
// the store's own writes (the REPLACE of a column layout, a list's trim) go on for the own user.
// Administrators keep every row.
TEST_F(Preferences, AnAccountWritesOnlyItsOwnColumnSettingsAndLists)
{
    root("DROP USER IF EXISTS 'carol'@'%'");
    root("CREATE USER 'carol'@'%' IDENTIFIED BY 'carol pw'");
    root("GRANT SELECT, INSERT, UPDATE, DELETE ON vivododadi.* TO 'carol'@'%'");
    const QString kCarol = QStringLiteral("00000000000000C3");
    addUserRow(kCarol, "carol");
    // R1 and R2 give the list tables record IDs to refer to.
    root("INSERT INTO vivododadi.RECORDTABLE(RECORDID) VALUES ('R1'), ('R2')");
    // The 14 column values that follow the user and type IDs in a COLUMNINFOTABLE row.
    const QString columns = ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14)";
    // Alice and carol both start with a layout for kTypeX and R1, R2 in each of the three lists.
    // This gives each check an existing row of another user to protect.
    for (const QString& user : {kUserA, kCarol}) {
        root("INSERT INTO vivododadi.COLUMNINFOTABLE VALUES ('" + user + "', '" + kTypeX + "'" + columns);
        for (const char* list : {"MOSTVIEWEDTABLE", "RECENTLYVIEWEDTABLE", "RECENTLYMODIFIEDTABLE"})
            root(QStringLiteral("INSERT INTO vivododadi.%1 VALUES ('%2', 'R1'), ('%2', 'R2')").arg(list, user));
    }
    const auto rowsOf = [this](const QString& table, const QString& user) {
        return rootRows(QStringLiteral("SELECT * FROM vivododadi.%1 WHERE USERID='%2'").arg(table, user));
    };

    // ClientSession::run returns the server's error code, with 0 for success. Here it is compared
    // directly against 0 or 1644.
    ClientSession carol(server, {"carol", "carol pw"});
    ASSERT_TRUE(carol.isOpen());
    struct Case {
        const char* what;
        QString sql;   // %1 the table, %2 alice, %3 carol
        bool allowed;
    };
    // For carol's own rows the allowed cases trace as follows. Insert R2 gives R1, R2, R2. The
    // update turns both R2 into R1, giving R1, R1, R1. The trim deletes one row, leaving R1, R1,
    // as checked after the loop.
    const Case listCases[] = {
        {"a row for another", "INSERT INTO %1 VALUES ('%2', 'R1')", false},
        {"another's row changed", "UPDATE %1 SET RECORDID='R2' WHERE USERID='%2'", false},
        {"own row given away", "UPDATE %1 SET USERID='%2' WHERE USERID='%3'", false},
        {"another's rows deleted", "DELETE FROM %1 WHERE USERID='%2'", false},
        {"every row deleted", "DELETE FROM %1", false},
        {"own row", "INSERT INTO %1 VALUES ('%3', 'R2')", true},
        {"own row changed", "UPDATE %1 SET RECORDID='R1' WHERE USERID='%3' AND RECORDID='R2'", true},
        {"own list trimmed", "delete  from %1 where USERID='%3' LIMIT 1", true},
    };
    const Case columnCases[] = {
        {"another's layout replaced", "REPLACE INTO %1 VALUES ('%2', '" + kTypeX + "', -1, 9223372036854775807" +
                                          QString(", 0").repeated(12) + ")",
         false},
        {"another's layout changed", "UPDATE %1 SET COLUMN1=-1 WHERE USERID='%2'", false},
        {"another's layout for a new type", "INSERT INTO %1 (USERID, TYPEID) VALUES ('%2', '000000000000FFFF')", false},
        {"own layout given away", "UPDATE %1 SET USERID='%2', TYPEID='000000000000FFFF' WHERE USERID='%3'", false},
        {"every layout deleted", "DELETE FROM %1", false},
        {"own layout replaced", "REPLACE INTO %1 VALUES ('%3', '" + kTypeX + "'" + columns, true},
        {"own layout deleted", "DELETE FROM %1 WHERE USERID='%3'", true},
    };
    // An ASSERT_FALSE inside this lambda returns only from the lambda, so the next case still
    // runs.
    const auto check = [&](const char* table, const Case& c) {
        SCOPED_TRACE(std::string(table) + ": " + c.what);
        const QStringList aliceBefore = rowsOf(table, kUserA);
        ASSERT_FALSE(aliceBefore.isEmpty());
        QString sql = c.sql;
        // Fills the placeholders by plain text replacement, with the table, alice's ID and carol's
        // ID in turn.
        sql.replace("%1", table).replace("%2", kUserA).replace("%3", kCarol);
        EXPECT_EQ(carol.run(sql), c.allowed ? 0 : 1644);
        EXPECT_EQ(rowsOf(table, kUserA), aliceBefore);
        // Bob has no rows in any of these tables. A statement that moved a row to him would show
        // here.
        EXPECT_TRUE(rowsOf(table, kUserB).isEmpty());
    };
    for (const char* list : {"MOSTVIEWEDTABLE", "RECENTLYVIEWEDTABLE", "RECENTLYMODIFIEDTABLE"}) {
        for (const Case& c : listCases)
            check(list, c);
        EXPECT_EQ(rowsOf(list, kCarol), (QStringList{kCarol + "|R1", kCarol + "|R1"})) << list;
    }
    for (const Case& c : columnCases)
        check("COLUMNINFOTABLE", c);
    // The last allowed column case deletes carol's layout, so she ends with none.
    EXPECT_TRUE(rowsOf("COLUMNINFOTABLE", kCarol).isEmpty());

    // The store saves carol's layout in her own session.
    {
        PreferenceStore own;
        ASSERT_EQ(connect(own, {"carol", "carol pw"}), kOTVStatusOK);
        own.logIn(kCarol);
        // Carol's own store session writes her layout again, as a single row.
        EXPECT_EQ(own.setColumnWidthDetails(QList<int>(kListNoOfColumns, 60), 0), kOTVStatusOK);
        EXPECT_EQ(rowsOf("COLUMNINFOTABLE", kCarol).size(), 1);
    }
    // An administrator's session writes another's rows.
    store.logIn(kCarol);
    EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns, 70), 0), kOTVStatusOK);
    EXPECT_EQ(store.addMostViewedRecordID(QStringLiteral("R2"), kCarol), kOTVStatusOK);
    // R2 is added after the two R1 entries that the list cases left.
    EXPECT_EQ(rowsOf("MOSTVIEWEDTABLE", kCarol), (QStringList{kCarol + "|R1", kCarol + "|R1", kCarol + "|R2"}));
    root("DROP USER IF EXISTS 'carol'@'%'");
}

// What a peer or damage may leave in the row does not stop the login load: the default is read
// and the next save writes a good value.
TEST_F(Preferences, DamagedStoredValuesReadAsTheDefaults)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const QRectF frame = defaultFrameOfTheScreen();
    const QString defaultFrame =
        QString::asprintf("mWindowPosition=%g %g %g %g", frame.x(), frame.y(), frame.width(), frame.height());
    // The damaged font cases expect the fixed fallback, even where ArialMT is installed, because
    // none of them stores a usable name.
    const QString fallbackFont = "mTextFont=Lucida Grande bold 0 italic 0 13 pt";
    struct Case {
        QString assignment;
        QString field;
    };
    // setPreference is never undone, so the damage builds up across the cases. Each font case, for
    // example, runs with WINDOWPOS already NULL.
    const Case cases[] = {
        {"WINDOWPOS='12 34'", defaultFrame},
        {"WINDOWPOS='0100 0250 0100 0850 0000'", defaultFrame},
        {"WINDOWPOS=NULL", defaultFrame},
        {"FONTNAME='', FONTHEIGHT=13", fallbackFont},
        {"FONTNAME='NoSuchFamily-Bold', FONTHEIGHT=0", fallbackFont},
        {"FONTNAME=NULL, FONTHEIGHT=NULL", fallbackFont},
        {"SORTINFO=NULL", "mSortingInfo=0 descending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment.toStdString());
        setPreference(kUserA, c.assignment);
        // A fresh user for each case, so a field read by an earlier case cannot hide a default
        // that was not applied.
        const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
        EXPECT_EQ(store.readPreferences(*user), kOTVStatusOK);
        EXPECT_TRUE(describe(*user).contains(c.field)) << describe(*user).join('\n').toStdString();
    }
}

// The user's recent lists are read with the preferences, also for a user without a row; a list
// that cannot be read gives the status, and the others are read all the same.
TEST_F(Preferences, TheLoginReadTakesTheRecentListsAlong)
{
    // A group, a type and three records, so that each list entry below points at a record that
    // exists.
    root("INSERT INTO vivododadi.GROUPTABLE (UID) VALUES ('00000000000000F1')");
    root("INSERT INTO vivododadi.TYPETABLE (UID) VALUES ('00000000000000F2')");
    for (const char* record : {"00000000000000E1", "00000000000000E2", "00000000000000E3"})
        root(QStringLiteral("INSERT INTO vivododadi.RECORDTABLE (RECORDID, TYPEUID, GROUPUID) "
                            "VALUES ('%1', '00000000000000F2', '00000000000000F1')").arg(record));
    for (const QString& user : {kUserA, kUserB}) {
        root(QStringLiteral("INSERT INTO vivododadi.MOSTVIEWEDTABLE VALUES ('%1', '00000000000000E1')").arg(user));
        root(QStringLiteral("INSERT INTO vivododadi.RECENTLYVIEWEDTABLE VALUES ('%1', '00000000000000E2')").arg(user));
        root(QStringLiteral("INSERT INTO vivododadi.RECENTLYMODIFIEDTABLE VALUES ('%1', '00000000000000E3')").arg(user));
    }
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);

    // Bob has lists but no preference row; the lists must still be read for him.
    for (const QString& userID : {kUserA, kUserB}) {   // B has no preference row
        PreferenceStore fresh;
        ASSERT_EQ(connect(fresh, server.admin), kOTVStatusOK);
        const std::shared_ptr<OTVUser> user = fresh.logIn(userID);
        EXPECT_EQ(fresh.readPreferences(*user), kOTVStatusOK);
        EXPECT_EQ(fresh.mostViewedRecords(), QStringList{"00000000000000E1"});
        EXPECT_EQ(fresh.recentlyViewedRecords(), QStringList{"00000000000000E2"});
        EXPECT_EQ(fresh.recentlyModifiedRecords(), QStringList{"00000000000000E3"});
    }

    PreferenceStore fresh;
    ASSERT_EQ(connect(fresh, server.admin), kOTVStatusOK);
    // Makes the read of MOSTVIEWEDTABLE fail with error 1146. Only that list comes back empty; the
    // read goes on to the recently modified list.
    fresh.statementFaults().failExecution(kQueryMostViewedTable, 1, 1146);
    const std::shared_ptr<OTVUser> user = fresh.logIn(kUserA);
    EXPECT_EQ(fresh.readPreferences(*user), kOTVStatusDatabaseError);
    EXPECT_TRUE(fresh.mostViewedRecords().isEmpty());
    EXPECT_EQ(fresh.recentlyModifiedRecords(), QStringList{"00000000000000E3"});
}

// A failed read reports, leaves the user as it was and ends the login read.
TEST_F(Preferences, AFailedReadLeavesTheUserAsItWas)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    const QStringList before = describe(*user);
    // The select of the preference row fails with 2013. The store returns the client error, posts
    // DB_COMM_LOST, and must not apply any part of the row to the user.
    store.statementFaults().failExecution(kQuerySelectAppPreferences, 1, 2013);
    EXPECT_EQ(store.readPreferences(*user), kOTVStatusClientError);
    EXPECT_EQ(describe(*user), before);
    EXPECT_EQ(notifications.posts(), QStringList{"DB_COMM_LOST(2013)"});

    // A failure of the column layout's read is the read's status; the row has been taken.
    store.statementFaults().failExecution(kQuerySelectColumnInfo, 1, 1146);
    // The earlier fault no longer applies: this read gets past the row, as mUsername "alice"
    // shows. The column layout read then fails, and its error becomes the status of the whole
    // read.
    EXPECT_EQ(store.readPreferences(*user), kOTVStatusDatabaseError);
    EXPECT_EQ(user->mUsername(), "alice");
}

// ---------------------------------------------------------------------------------------------
// Saving

// FONTWEIGHT and FONTITALIC follow the stored name (either case); FONTHEIGHT is the whole points.
TEST_F(Preferences, TheOptionsSaveWritesTheFontByItsName)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    struct Case {
        // A family that is not installed keeps its name, so the test can pass names like
        // "Arial-BoldMT" without those fonts.
        QString family;   // a family that is not installed keeps its name
        QString stored;   // FONTNAME|FONTWEIGHT|FONTITALIC|FONTHEIGHT
    };
    const Case cases[] = {
        {"ArialMT", "ArialMT|200|0|12"},
        {"Arial-BoldMT", "Arial-BoldMT|700|0|12"},
        {"Arial-BoldItalicMT", "Arial-BoldItalicMT|700|1|12"},
        {"arial-bolditalic", "arial-bolditalic|700|1|12"},
    };
    for (const Case& c : cases) {
        QFont font(c.family);
        // 12.7 points is stored as FONTHEIGHT 12, the whole points without rounding.
        font.setPointSizeF(12.7);
        user->setMTextFont(font);
        int code = -1;
        store.saveOptionPanelPreferencesForUser(*user, &code);
        EXPECT_EQ(code, kOTVStatusOK);
        EXPECT_EQ(preference(kUserA, "FONTNAME,FONTWEIGHT,FONTITALIC,FONTHEIGHT"), c.stored);
    }

    // Not even the family fits FONTNAME: refused, nothing written.
    const QStringList before = preferenceRows(kUserA);
    // A family of 33 characters does not fit FONTNAME. AutoLock is switched off as well, so the
    // unchanged row also shows that the refused save wrote no other column.
    user->setMTextFont(QFont(QString(33, 'f'), 12));
    user->setMAutoLOck(false);
    int code = -1;
    store.saveOptionPanelPreferencesForUser(*user, &code);
    EXPECT_EQ(code, kOTVStatusValueTooLong);
    EXPECT_EQ(preferenceRows(kUserA), before);
}

TEST_F(Preferences, FailedSavesReportAndWriteNothing)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    const QStringList before = preferenceRows(kUserA);

    // The last-view save fails with 2013. It returns the client error and posts DB_COMM_LOST, like
    // the other lost-connection cases.
    store.statementFaults().failExecution(UpdLastViewVal, 1, 2013);
    user->setMLastView(2);
    EXPECT_EQ(store.saveLastViewForUser(*user), kOTVStatusClientError);
    EXPECT_EQ(notifications.posts(), QStringList{"DB_COMM_LOST(2013)"});

    // UPDATE IGNORE would cut the group short; the store refuses it.
    user->setMCurrentGroup(QString(17, 'A'));
    EXPECT_EQ(store.saveCurrentGroupForUser(*user), kOTVStatusValueTooLong);

    // Error 1142 gives the general database error. No notification is checked here.
    store.statementFaults().failExecution(kQueryUpdateOptionPanelPreferences, 1, 1142);
    int code = -1;
    store.saveOptionPanelPreferencesForUser(*user, &code);
    EXPECT_EQ(code, kOTVStatusDatabaseError);

    // A colour without an RGB form cannot be stored.
    user->setMRowColor(QColor());
    store.saveOptionPanelPreferencesForUser(*user, &code);
    EXPECT_EQ(code, kOTVStatusDatabaseError);

    // At quit nobody is told.
    notifications.clear();
    store.statementFaults().failExecution(kQueryUpdateBasicPreferences, 1, 2013);
    store.saveBasicPreferencesForUser(*user, &code);
    EXPECT_EQ(code, kOTVStatusDatabaseError);
    EXPECT_TRUE(notifications.posts().isEmpty());

    // None of the five failed saves above changed the row.
    EXPECT_EQ(preferenceRows(kUserA), before);
}

// ---------------------------------------------------------------------------------------------
// Accessors on the logged-in user

TEST_F(Preferences, AccessorsSaveAtOnce)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    int code = -1;
    // Nothing is set yet, so the descriptor comes from the default SORTINFO 65539: key "3",
    // ascending.
    EXPECT_EQ(store.sortDescriptor(&code), (SortSpec{"3", true}));   // none set yet
    EXPECT_EQ(code, kOTVStatusOK);

    EXPECT_EQ(store.setToggleInfo(false), kOTVStatusOK);
    EXPECT_EQ(store.setSortDescriptor(SortSpec{"70000", false}), kOTVStatusOK);
    EXPECT_EQ(store.setPasswordGeneratorFlags(0x21), kOTVStatusOK);
    // A negative count is stored as is, -2.
    EXPECT_EQ(store.setNumberofAttemptsLeft(-2, user), kOTVStatusOK);
    // The sort key 70000 is stored as 4464, which is 70000 − 65536. Descending adds no bit 16.
    // PWDGENFLAG 0x21 is 33.
    EXPECT_EQ(preference(kUserA, "SHOWDETAILPANE,SORTINFO,PWDGENFLAG,LOGINATTEMPTCOUNT"), "0|4464|33|-2");

    // The getter returns "70000" although the table holds 4464, so it answers from the logged-in
    // user, not by reading the row back.
    EXPECT_EQ(store.sortDescriptor(&code), (SortSpec{"70000", false}));
    EXPECT_EQ(store.passwordGeneratorFlags(&code), 0x21);
    EXPECT_EQ(store.numberofAttemptsLeft(&code), -2);
    // These fields are set on the user without any save, and autoLockEnabledWithInactiveTime still
    // reports them. It too reads the in-memory user.
    user->setMAutoLOck(true);
    user->setMLockTime(17);
    int minutes = 0;
    EXPECT_TRUE(store.autoLockEnabledWithInactiveTime(&minutes, &code));
    EXPECT_EQ(minutes, 17);
    EXPECT_EQ(code, kOTVStatusOK);
    EXPECT_EQ(store.setfont(QFont("DejaVu Serif", 9)), kOTVStatusOK);
    EXPECT_EQ(user->mTextFont().family(), "DejaVu Serif");
}

TEST_F(Preferences, AccessorsWithoutAUserAnswerThreeAndChangeNothing)
{
    ASSERT_EQ(createRow(kUserA, "alice"), kOTVStatusOK);
    const QStringList before = preferenceRows(kUserA);
    // With no logged-in user, each accessor below must answer status 3 and leave the tables and
    // its out-parameters alone.
    store.mCurrentUser_.reset();

    // Runs a call that takes a status pointer and returns the status that call wrote, starting
    // from -1.
    const auto codeOf = [](const std::function<void(int*)>& call) {
        int code = -1;
        call(&code);
        return code;
    };
    int minutes = 99;
    EXPECT_EQ(codeOf([&](int* c) { EXPECT_FALSE(store.autoLockEnabledWithInactiveTime(&minutes, c)); }), 3);
    // minutes keeps 99, so the failed call did not write its out-parameter.
    EXPECT_EQ(minutes, 99);
    EXPECT_EQ(codeOf([&](int* c) { EXPECT_FALSE(store.sortDescriptor(c).has_value()); }), 3);
    EXPECT_EQ(codeOf([&](int* c) { EXPECT_EQ(store.passwordGeneratorFlags(c), 0); }), 3);
    EXPECT_EQ(codeOf([&](int* c) { EXPECT_EQ(store.numberofAttemptsLeft(c), 0); }), 3);
    EXPECT_EQ(codeOf([&](int* c) { EXPECT_FALSE(store.columnWidthDetails(c).has_value()); }), 3);
    EXPECT_EQ(store.passwordGeneratorFlags(nullptr), 0);   // a null code is not written
    EXPECT_EQ(store.setToggleInfo(false), 3);
    EXPECT_EQ(store.setSortDescriptor(SortSpec{"5", true}), 3);
    EXPECT_EQ(store.setPasswordGeneratorFlags(1), 3);
    EXPECT_EQ(store.setfont(QFont("DejaVu Sans")), 3);
    EXPECT_EQ(store.setNumberofAttemptsLeft(4, nullptr), 3);
    EXPECT_EQ(store.readColoumWidthInfoForType(QString()), 3);
    EXPECT_EQ(store.setShowColumnsInListViewForTypeName(kTypeX), 3);
    EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns, 50), 0), 3);
    // saveSplitViewInformation returns nothing. The row checks below are all this call can be held
    // to.
    store.saveSplitViewInformation({"{{0, 0}, {100, 10}}"}, kMainSplitViewAutosaveKey);

    EXPECT_EQ(preferenceRows(kUserA), before);
    // No column call wrote a layout row for the absent user.
    EXPECT_TRUE(columnRows(kUserA).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Column layout

TEST_F(Preferences, ColumnLayoutsPerType)
{
    // No preference row is created. The column layout only needs the USERTABLE row, as the last
    // case of ColumnLayoutsThatCannotBeStored shows.
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    QList<int> widths(kListNoOfColumns, 80);
    // 70000 exceeds 16 bits. It is stored as 4464 plus the shown bit 65536, which again gives
    // 70000, and it reads back as 4464.
    widths[0] = 70000;
    user->setMColoumInfo(0x2407);
    ASSERT_EQ(store.setColumnWidthDetails(widths, 0), kOTVStatusOK);
    // Shown columns carry bit 16 (65536 + 80); the first width keeps 16 bits: 65536 + 4464.
    EXPECT_EQ(columnRows(kUserA),
              QStringList{kUserA + "|000000000000FFFF|70000|80|65616|65616|65616|80|80|80|80|80|80|80|80|65616"});

    // With no width array every width is written as 0, and 0x1000 becomes the shown-columns info
    // for kTypeX.
    user->setMColoumWidthArray(std::nullopt);   // no widths: 0 everywhere
    user->setMColoumInfo(0x1000);
    ASSERT_EQ(store.setShowColumnsInListViewForTypeName(kTypeX), kOTVStatusOK);
    // COLUMN2 becomes 131105 = 2^17 + 33. It reads back as width 33, and bit 17 alone marks the
    // column as shown, which turns 0x1000 into 0x1800.
    root(QStringLiteral("UPDATE vivododadi.COLUMNINFOTABLE SET COLUMN2=%1 WHERE TYPEID='%2'")
             .arg((1 << 17) | 33)
             .arg(kTypeX));   // bit 17 alone: shown

    PreferenceStore fresh;
    ASSERT_EQ(connect(fresh, server.admin), kOTVStatusOK);
    const std::shared_ptr<OTVUser> read = fresh.logIn(kUserA);
    // An empty type ID reads the layout for all types, row 000000000000FFFF.
    ASSERT_EQ(fresh.readColoumWidthInfoForType(QString()), kOTVStatusOK);   // all types
    widths[0] = 4464;
    EXPECT_EQ(read->mColoumWidthArray(), widths);
    EXPECT_EQ(read->mColoumInfo(), 0x2407u);
    ASSERT_EQ(fresh.readColoumWidthInfoForType(kTypeX), kOTVStatusOK);
    QList<int> widthsOfX(kListNoOfColumns, 0);
    widthsOfX[1] = 33;
    EXPECT_EQ(read->mColoumWidthArray(), widthsOfX);
    EXPECT_EQ(read->mColoumInfo(), 0x1800u);
    // A type without a row leaves the layout read before.
    ASSERT_EQ(fresh.readColoumWidthInfoForType("0000000000000B0B"), kOTVStatusOK);
    EXPECT_EQ(read->mColoumWidthArray(), widthsOfX);
    EXPECT_EQ(read->mColoumInfo(), 0x1800u);
}

TEST_F(Preferences, ColumnLayoutsThatCannotBeStored)
{
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    const QList<int> widths(kListNoOfColumns, 50);
    user->setMColoumWidthArray(widths);
    // A list one short, index -1, and index 1 with no types defined are all refused, and the
    // user's array is not changed by any of them.
    EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns - 1, 60), 0), kOTVStatusDatabaseError);
    EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns, 60), -1), kOTVStatusDatabaseError);
    EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns, 60), 1), kOTVStatusDatabaseError);
    EXPECT_EQ(user->mColoumWidthArray(), widths);   // unchanged

    // A three-entry array cannot fill the 14 columns, so saving kTypeX's layout fails.
    user->setMColoumWidthArray(QList<int>(3, 10));
    EXPECT_EQ(store.setShowColumnsInListViewForTypeName(kTypeX), kOTVStatusDatabaseError);
    user->setMColoumWidthArray(widths);
    // A 17-character type ID is refused as too long before anything is written.
    EXPECT_EQ(store.setShowColumnsInListViewForTypeName(kTypeX + "0"), kOTVStatusValueTooLong);
    EXPECT_TRUE(columnRows(kUserA).isEmpty());

    // The server refuses a row of a user ID that USERTABLE does not hold.
    store.logIn("00000000000000D5")->setMColoumWidthArray(widths);
    EXPECT_EQ(store.setShowColumnsInListViewForTypeName(kTypeX), kOTVStatusDatabaseError);
    EXPECT_TRUE(columnRows("00000000000000D5").isEmpty());
}

// Index 0 is all types, n the n-th type of the types for editing (sorted by name).
TEST_F(Preferences, TheTypeIndexCountsTheTypesForEditing)
{
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    QStringList uids;
    // "beta" is added before "Alpha". Sorted by name, index 1 is Alpha (uids[1]) and index 2 is
    // beta (uids[0]).
    for (const QString name : {"beta", "Alpha"}) {
        const std::shared_ptr<OTVType> type = OTVType::createType();
        type->setMTypeName(name);
        ASSERT_EQ(store.addType(type), kOTVStatusOK);
        uids.append(type->mTypeUID());
    }
    // Index 0 gets widths of 40, index 1 gets 41 and index 2 gets 42. COLUMN1 then holds 65536 +
    // width, for example 65576 for all types.
    for (int index = 0; index <= 2; ++index)
        EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns, 40 + index), index), kOTVStatusOK);
    // Index 3 is past the two types, so it is refused.
    EXPECT_EQ(store.setColumnWidthDetails(QList<int>(kListNoOfColumns, 50), 3), kOTVStatusDatabaseError);
    const QString alpha = uids[1], beta = uids[0];
    EXPECT_EQ(rootRows("SELECT TYPEID, COLUMN1 FROM vivododadi.COLUMNINFOTABLE ORDER BY COLUMN1"),
              (QStringList{"000000000000FFFF|65576", alpha + "|65577", beta + "|65578"}));
}

// ---------------------------------------------------------------------------------------------
// Window frame and split views

TEST_F(Preferences, WindowPositionTextsOnTheMainScreen)
{
    const QSizeF screen = OTVMainScreenSize();
    // A frame well inside the screen, so that it survives conversion to text and back unchanged.
    const QRectF frame(10, 20, screen.width() - 100, screen.height() - 200);
    services.mainWindowMaximised = false;
    // The store's text must match OTVWindowPositionText for this screen with "not maximised", the
    // flag set just above.
    const QString stored = store.getWindowDimensionsInWindowsStandard(frame);
    EXPECT_EQ(stored, OTVWindowPositionText(frame, screen, false));
    EXPECT_EQ(store.getRectFromWindowPosition(stored), frame);
    // A two-field text is malformed and gives the default frame of the screen.
    EXPECT_EQ(store.getRectFromWindowPosition("12 34"), defaultFrameOfTheScreen());
}

TEST_F(Preferences, SplitViewLayoutsGoToTheUserDefaults)
{
    TemporarySettings settings;
    BKUserDefaults& defaults = BKUserDefaults::standardUserDefaults();
    const std::shared_ptr<OTVUser> user = store.logIn(kUserA);
    user->setMDetailPanelWidth(290);
    const QStringList layout = {"{{0, 0}, {70000.7, 10}}", "{{0, 0}, {0, 0}}"};

    // An unknown autosave key is not stored in the user defaults.
    store.saveSplitViewInformation(layout, "Other SplitView Autosave Key");
    EXPECT_FALSE(defaults.hasKey("Other SplitView Autosave Key"));
    store.saveSplitViewInformation(layout, kSubSplitViewAutosaveKey);
    store.saveSplitViewInformation(layout, kSmartTypeSplitViewAutosaveKey);
    // The sub and smart-type keys store their layouts but leave the detail panel width at 290.
    EXPECT_EQ(user->mDetailPanelWidth(), 290);   // only the main view's layout sets it
    store.saveSplitViewInformation(layout, kMainSplitViewAutosaveKey);
    // The width of the first layout entry, 70000.7, becomes 4464: the whole part 70000, kept to
    // its low 16 bits.
    EXPECT_EQ(user->mDetailPanelWidth(), 4464);
    for (const QString& key : {kMainSplitViewAutosaveKey, kSubSplitViewAutosaveKey, kSmartTypeSplitViewAutosaveKey})
        EXPECT_EQ(defaults.objectForKey(key).toStringList(), layout) << key.toStdString();
}

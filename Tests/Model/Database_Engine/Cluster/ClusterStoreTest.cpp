// The vault store through the nodes of a 3-node MariaDB Galera cluster (scripts/test-galera):
// what one node writes, the others read; concurrent writes through two nodes lose nothing and
// duplicate nothing; a write under the old key never lands beside a change of the master
// password through another node; every table ends the same on every node.
#include "ClusterStoreSupport.h"

#include "../VaultTestSupport.h"

#include "Model/OTVRecord.h"
#include "Model/OTVUser_Admin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

const QString kMaster = QStringLiteral("old master");
const QString kWorkGroup = QStringLiteral("00000000000000A1");
const QString kLoginType = QStringLiteral("00000000000000B1");

std::shared_ptr<OTVRecord> makeRecord(const OTVDataBase& store, const QString& uid, const QString& text)
{
    auto record = std::make_shared<OTVRecord>();
    record->setMRecordUID(uid);
    record->setMGroup(store.mGroups().value(kWorkGroup));
    record->setMType(store.mTypes().value(kLoginType));
    for (int field = 1; field <= kNoOfFields; ++field)
        record->setValue(field, QStringLiteral("%1 %2").arg(text).arg(field));
    record->setMNotes(text + QStringLiteral(" notes ✓"));
    return record;
}

} // namespace

class ClusterStore : public ClusterTest {
protected:
    // A vault under kMaster written through node 1: a group, a type, a custom icon and three
    // records (one with a type of its own); `owner` stays connected and loaded.
    void buildVault(OTVDataBase& owner) const
    {
        ASSERT_EQ(connectTo(owner, 1, server.admin), kOTVStatusOK);
        ASSERT_EQ(owner.setMasterPassword(kMaster), kOTVStatusOK);
        int icon = 0;
        ASSERT_EQ(owner.insertCustomIconWithIndex(&icon, vault_maps::png(Qt::darkGreen)), kOTVStatusOK);
        ASSERT_EQ(owner.addGroup(vault_build::makeGroup(kWorkGroup, "Wörk", {}, {})), kOTVStatusOK);
        auto login = vault_build::makeType(kLoginType, "Lögin");
        login->setMTypeIconID(icon);
        ASSERT_EQ(owner.addType(login), kOTVStatusOK);
        ASSERT_EQ(owner.loadDataBase(false), kOTVStatusOK);
        for (int n = 1; n <= 3; ++n) {
            auto record = makeRecord(owner, QStringLiteral("00000000000000C%1").arg(n), QStringLiteral("välue %1").arg(n));
            if (n == 2) {
                OTVType custom = *vault_build::makeType(QString(), "own labels");
                record->setMIsCustomized(true);
                record->setMRecordCustomType(custom);
            }
            ASSERT_EQ(owner.addRecord(record), kOTVStatusOK);
        }
        ASSERT_EQ(owner.loadDataBase(false), kOTVStatusOK);
    }

    // The vault of buildVault with a vault user "dora" (password "dora's pw"), whose account
    // node 2 has opened.
    void buildVaultWithDora(OTVDataBase& owner) const
    {
        dropDora();
        ASSERT_NO_FATAL_FAILURE(buildVault(owner));
        auto dora = OTVUser_Admin::createUser();
        dora->setMUsername("dora");
        dora->setMPassword("dora's pw");
        ASSERT_EQ(owner.addUser(dora), kOTVStatusOK);
        ASSERT_TRUE(accountIsOpenOn(2, "dora"));
    }

    void dropDora() const
    {
        root("DROP USER IF EXISTS 'dora'@'%'");
        root("DELETE FROM mysql.user_info WHERE User = 'dora'");
    }

    // The vault as a session keyed by `master` loads it through node n, one line per entry.
    QStringList loadedThrough(int n, const QString& master) const
    {
        OTVDataBase reader;
        if (connectTo(reader, n, server.admin, master) != kOTVStatusOK || reader.loadDataBase(false) != kOTVStatusOK) {
            ADD_FAILURE() << "node " << n << " did not open the vault";
            return {};
        }
        return described(reader);
    }

    static QStringList described(const OTVDataBase& store)
    {
        return vault_maps::describeAll(store.mGroups()) + vault_maps::describeAll(store.mTypes()) +
               vault_maps::describeAll(store.mRecords()) + vault_maps::describeAll(store.mCustomIcons());
    }

    // Another node applies a new account's rights and its unlock a moment after they were made:
    // whether node n has (a synchronised read waits until it has applied what was committed).
    bool accountIsOpenOn(int n, const QString& name) const
    {
        return rowsOn(n, "SELECT COUNT(*) FROM mysql.global_priv WHERE User = '" + name +
                             "' AND IFNULL(JSON_VALUE(Priv, '$.account_locked'), 0) = 0") == QStringList{"1"};
    }

    // Lists compare as text, so that a failure shows the lines.
    static std::string text(const QStringList& lines) { return lines.join('\n').toStdString(); }
};

TEST_F(ClusterStore, AVaultWrittenThroughOneNodeLoadsValueForValueThroughTheOthers)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    const std::string written = text(described(owner));
    ASSERT_EQ(owner.mRecords().size(), 3);
    EXPECT_EQ(text(loadedThrough(2, kMaster)), written);
    EXPECT_EQ(text(loadedThrough(3, kMaster)), written);
    EXPECT_TRUE(notifications.posts().isEmpty()) << notifications.posts().join(' ').toStdString();
    expectNodesAgree();
}

// A node applies what the others committed a little later; a session reads only once its node
// has caught up, so a client sees what another stored through another node a moment before.
// Node 2 is held behind here by a global read lock, which pauses its applier.
TEST_F(ClusterStore, AReadThroughALaggingNodeWaitsForWhatOthersCommitted)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    OTVDataBase reader;
    ASSERT_EQ(connectTo(reader, 2, server.admin, kMaster), kOTVStatusOK);

    std::unique_ptr<sql::Connection> holder = node(2).connect(server.root);
    ASSERT_TRUE(holder);
    std::unique_ptr<sql::Statement> holding(holder->createStatement());
    holding->execute("FLUSH TABLES WITH READ LOCK");
    ASSERT_EQ(owner.addGroup(vault_build::makeGroup("00000000000000A8", "Fresh group", {}, {})), kOTVStatusOK);
    std::thread release([&holding] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        holding->execute("UNLOCK TABLES");
    });
    const int loaded = reader.loadDataBase(false);
    release.join();
    EXPECT_EQ(loaded, kOTVStatusOK);
    EXPECT_TRUE(reader.mGroups().contains("00000000000000A8")) << text(described(reader));
    expectNodesAgree();
}

// A write through node 2 that is still open when a change through node 1 commits: the change's
// arrival on node 2 ends it, and its rerun finds the new key and writes nothing (8).
TEST_F(ClusterStore, AWriteUnderTheOldKeyThroughAnotherNodeIsRefused)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    StoreProbe changer;
    ASSERT_EQ(connectTo(changer, 1, server.admin, kMaster), kOTVStatusOK);
    StoreProbe writer;
    ASSERT_EQ(connectTo(writer, 2, server.admin, kMaster), kOTVStatusOK);
    ASSERT_EQ(writer.loadDataBase(false), kOTVStatusOK);

    int changed = -1;
    writer.statementFaults().interruptExecution(kOTVCommitStatement, 1, [&] {
        changed = changer.reEncyptAllDatabaseInformation("new master");
    });
    EXPECT_EQ(writer.addRecord(makeRecord(writer, "00000000000000D1", "under the old key")),
              kOTVStatusNothingWritten);
    EXPECT_EQ(changed, kOTVStatusOK);
    EXPECT_EQ(text(loadedThrough(3, "new master")), text(described(owner)));
    expectNodesAgree();
}

// The other order: a change through node 1 has read the vault but not yet committed when a
// vault user's write through node 2 commits under the old key. Row locks do not reach node 2,
// and a new group or type shares no row with the change: only the cluster can tell, and it
// refuses the change, which runs again and re-enciphers the new row with the rest. Nothing
// stays under the old key. (A change's mark keeps such writes out while it stands; here it has
// lapsed at once, as it does during a change that outlasts it.)
TEST_F(ClusterStore, AWriteThroughAnotherNodeBeforeAChangeCommitsIsReencipheredByIt)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVaultWithDora(owner));

    struct Case {
        const char* what;
        std::function<int(OTVDataBase&)> write;
        const char* uid;        // of the new row
        const char* readable;   // a value of it that a load under the new key shows
    };
    const Case cases[] = {
        {"a type", [](OTVDataBase& s) { return s.addType(vault_build::makeType("00000000000000B7", "Late type")); },
         "00000000000000B7", "Late type 10"},
        {"a group", [](OTVDataBase& s) { return s.addGroup(vault_build::makeGroup("00000000000000A7", "Late group", {}, {})); },
         "00000000000000A7", "Late group"},
        {"a record", [](OTVDataBase& s) { return s.addRecord(makeRecord(s, "00000000000000D7", "late record")); },
         "00000000000000D7", "late record 1"},
    };
    QString master = kMaster;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString next = master + "+";
        StoreProbe writer;
        ASSERT_EQ(connectTo(writer, 2, {"dora", "dora's pw"}, master), kOTVStatusOK);
        ASSERT_EQ(writer.loadDataBase(false), kOTVStatusOK);
        StoreProbe changer;
        ASSERT_EQ(connectTo(changer, 1, server.admin, master), kOTVStatusOK);
        changer.setKeyChangeMarkLifetime(0);
        int written = -1;
        changer.statementFaults().interruptExecution(kOTVCommitStatement, 1, [&] { written = c.write(writer); });
        EXPECT_EQ(changer.reEncyptAllDatabaseInformation(next), kOTVStatusOK);
        EXPECT_EQ(written, kOTVStatusOK);
        master = next;
        const QStringList late = loadedThrough(3, master).filter(c.uid);
        ASSERT_FALSE(late.isEmpty());
        EXPECT_TRUE(late.first().contains(c.readable)) << late.first().toStdString();
    }
    EXPECT_TRUE(notifications.posts().isEmpty()) << notifications.posts().join(' ').toStdString();
    dropDora();
    expectNodesAgree();
}

// A change through node 1 while a client writes through node 2 every 25 ms: the change gets
// through at its first attempt or nearly, instead of taking turns with the writes until it
// gives up. Each write is either stored (before the change, which re-enciphers it) or refused
// with 8, and the whole vault reads under the new password.
TEST_F(ClusterStore, AChangeGetsThroughWhileAnotherNodeWritesSteadily)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    // Enough rows that the change's transaction spans several writes.
    root("INSERT INTO vivododadi.RECORDTABLE (RECORDID, TYPEUID, GROUPUID, FIELD1, FIELD2, FIELD3, FIELD4, FIELD5, "
         "FIELD6, FIELD7, FIELD8, FIELD9, FIELD10, NOTE, HASATTACHMENT, HASCUSTOMFIELD, VIEWCOUNT) SELECT "
         "CONCAT('E', LPAD(seq, 15, '0')), TYPEUID, GROUPUID, FIELD1, FIELD2, FIELD3, FIELD4, FIELD5, FIELD6, FIELD7, "
         "FIELD8, FIELD9, FIELD10, NOTE, HASATTACHMENT, HASCUSTOMFIELD, VIEWCOUNT FROM vivododadi.RECORDTABLE, "
         "mysql.seq_1_to_3000 WHERE RECORDID = '00000000000000C1'");
    StoreProbe writer;
    ASSERT_EQ(connectTo(writer, 2, server.admin, kMaster), kOTVStatusOK);
    ASSERT_EQ(writer.loadDataBase(false), kOTVStatusOK);
    StoreProbe changer;
    ASSERT_EQ(connectTo(changer, 1, server.admin, kMaster), kOTVStatusOK);

    std::atomic<bool> changeEnded{false};
    int changed = -1;
    QMap<QString, int> writes;   // record UID: status
    runConcurrently({
        [&] {
            // Writes before, during and a little after the change.
            for (int i = 0, after = 0; after < 5; ++i) {
                after += changeEnded ? 1 : 0;
                const QString uid = QStringLiteral("F%1").arg(i, 15, 10, QLatin1Char('0'));
                writes.insert(uid, writer.addRecord(makeRecord(writer, uid, QStringLiteral("busy %1").arg(i))));
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        },
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            changed = changer.reEncyptAllDatabaseInformation("new master");
            changeEnded = true;
        },
    });
    EXPECT_EQ(changed, kOTVStatusOK);
    const QList<int> statuses = writes.values();
    EXPECT_EQ(statuses.count(kOTVStatusOK) + statuses.count(kOTVStatusNothingWritten), statuses.size())
        << text(QStringList(writes.keys()));
    EXPECT_GT(statuses.count(kOTVStatusOK), 0);
    EXPECT_GT(statuses.count(kOTVStatusNothingWritten), 0);

    OTVDataBase reader;
    ASSERT_EQ(connectTo(reader, 3, server.admin, "new master"), kOTVStatusOK);
    ASSERT_EQ(reader.loadDataBase(false), kOTVStatusOK);
    EXPECT_EQ(reader.mRecords().size(), 3 + 3000 + statuses.count(kOTVStatusOK));
    for (auto write = writes.cbegin(); write != writes.cend(); ++write) {
        SCOPED_TRACE(write.key().toStdString());
        const std::shared_ptr<OTVRecord> stored = reader.mRecords().value(write.key());
        ASSERT_EQ(stored != nullptr, write.value() == kOTVStatusOK);
        if (stored)
            EXPECT_TRUE(stored->value(1).startsWith("busy ")) << stored->value(1).toStdString();
    }
    const std::shared_ptr<OTVRecord> copied = reader.mRecords().value("E000000000003000");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->value(1), "välue 1 1");
    expectNodesAgree();
}

// While a change runs, writes through another node are refused at once, and its commit clears
// its mark; the mark of a change that died (its client gone midway) holds writers off only
// until it lapses, at most a minute after it was set by the server's clock.
TEST_F(ClusterStore, AChangesMarkHoldsWritersOffUntilItEndsOrLapses)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    const QString markAhead =
        "SELECT CAST(STAMP AS SIGNED) - UNIX_TIMESTAMP() FROM vivododadi.KEYSTAMPTABLE WHERE NAME = 'DBPASSWORDCHANGE'";
    int serial = 0;
    auto writeThrough2 = [&](const QString& master) {
        StoreProbe writer;
        if (connectTo(writer, 2, server.admin, master) != kOTVStatusOK || writer.loadDataBase(false) != kOTVStatusOK)
            return -1;
        return writer.addRecord(makeRecord(writer, QStringLiteral("000000000000G%1").arg(++serial, 3, 10, QLatin1Char('0')), "late"));
    };

    // A change that ends.
    {
        StoreProbe changer;
        ASSERT_EQ(connectTo(changer, 1, server.admin, kMaster), kOTVStatusOK);
        QStringList ahead;
        int during = -1;
        changer.statementFaults().interruptExecution(kQueryReplaceDatabaseInfoTable, 1, [&] {
            ahead = rowsOn(2, markAhead);
            during = writeThrough2(kMaster);
        });
        ASSERT_EQ(changer.reEncyptAllDatabaseInformation("second master"), kOTVStatusOK);
        ASSERT_EQ(ahead.size(), 1);
        EXPECT_GT(ahead.first().toInt(), 50);
        EXPECT_LE(ahead.first().toInt(), 60);
        EXPECT_EQ(during, kOTVStatusNothingWritten);
        EXPECT_LE(rowsOn(2, markAhead).value(0).toInt(), 0) << "the change's commit clears its mark";
        EXPECT_EQ(writeThrough2("second master"), kOTVStatusOK);
    }

    // A change whose client is gone midway: the server rolls it back, and its mark stays
    // until it lapses (shortened here to a few seconds).
    {
        StoreProbe changer;
        ASSERT_EQ(connectTo(changer, 1, server.admin, "second master"), kOTVStatusOK);
        changer.setKeyChangeMarkLifetime(6);
        const QString session = sessionIDOf(changer);
        ASSERT_FALSE(session.isEmpty());
        changer.statementFaults().interruptExecution(kQueryReplaceDatabaseInfoTable, 1,
                                                     [&] { root("KILL CONNECTION " + session); });
        EXPECT_TRUE(OTVIsLostConnectionStatus(changer.reEncyptAllDatabaseInformation("third master")));
    }
    EXPECT_EQ(writeThrough2("second master"), kOTVStatusNothingWritten);
    int status = -1;
    for (int attempt = 0; attempt < 40 && status != kOTVStatusOK; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        status = writeThrough2("second master");
    }
    EXPECT_EQ(status, kOTVStatusOK) << "the dead change's mark still holds writers off";
    const QStringList late = loadedThrough(3, "second master").filter("000000000000G");
    EXPECT_EQ(late.size(), 2) << text(late);
    expectNodesAgree();
}

// No vault account can stop the others' writes with a mark of its own: the server refuses it
// to every account but an administrator's, and a mark set by hand further ahead than a change's
// lifetime counts for nothing. Writes through every node and a change still get through, and
// the vault user's own writes keep stamping the key.
TEST_F(ClusterStore, AMarkThatNoChangeSetStopsNoWrite)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVaultWithDora(owner));

    // Through node 2, with any client: neither a mark for good nor a refreshed minute.
    {
        std::unique_ptr<sql::Connection> direct = node(2).connect({"dora", "dora's pw"});
        ASSERT_TRUE(direct);
        std::unique_ptr<sql::Statement> statement(direct->createStatement());
        statement->execute("USE vivododadi");
        for (const char* sql :
             {"INSERT INTO KEYSTAMPTABLE(NAME,STAMP) VALUES('DBPASSWORDCHANGE',4000000000) ON DUPLICATE KEY "
              "UPDATE STAMP=VALUES(STAMP)",
              "INSERT INTO KEYSTAMPTABLE(NAME,STAMP) VALUES('DBPASSWORDCHANGE',UNIX_TIMESTAMP()+60) ON DUPLICATE KEY "
              "UPDATE STAMP=VALUES(STAMP)"}) {
            SCOPED_TRACE(sql);
            int error = 0;
            try {
                statement->execute(sql);
            } catch (const sql::SQLException& e) {
                error = e.getErrorCode();
            }
            EXPECT_EQ(error, 1644);
        }
    }
    EXPECT_TRUE(rowsOn(3, "SELECT STAMP FROM vivododadi.KEYSTAMPTABLE WHERE NAME = 'DBPASSWORDCHANGE' AND "
                          "STAMP > UNIX_TIMESTAMP()").isEmpty());

    // Marks written by hand (an administrator's own doing, or an earlier version's vault).
    const QString stampOfTheKey = "SELECT STAMP FROM vivododadi.KEYSTAMPTABLE WHERE NAME = 'DBPASSWORD'";
    QString master = kMaster;
    int serial = 0;
    for (const char* lapse : {"4000000000", "UNIX_TIMESTAMP()+600"}) {
        SCOPED_TRACE(lapse);
        root(QStringLiteral("INSERT INTO vivododadi.KEYSTAMPTABLE(NAME,STAMP) VALUES('DBPASSWORDCHANGE',%1) "
                            "ON DUPLICATE KEY UPDATE STAMP=VALUES(STAMP)").arg(lapse));
        const QString stampBefore = rowsOn(2, stampOfTheKey).value(0);
        StoreProbe writer;
        ASSERT_EQ(connectTo(writer, 2, {"dora", "dora's pw"}, master), kOTVStatusOK);
        ASSERT_EQ(writer.loadDataBase(false), kOTVStatusOK);
        const QString uid = QStringLiteral("000000000000H%1").arg(++serial, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(writer.addRecord(makeRecord(writer, uid, "after the mark")), kOTVStatusOK);
        EXPECT_NE(rowsOn(3, stampOfTheKey).value(0), stampBefore) << "the write stamps the key";

        StoreProbe changer;
        ASSERT_EQ(connectTo(changer, 3, server.admin, master), kOTVStatusOK);
        const QString next = master + "+";
        ASSERT_EQ(changer.reEncyptAllDatabaseInformation(next), kOTVStatusOK);
        master = next;
        EXPECT_EQ(loadedThrough(1, master).filter(uid).size(), 1);
    }
    dropDora();
    expectNodesAgree();
}

// The key stamp that every write and change bumps: no account sets it out of the bump's reach
// through one node, and a value at the column's largest (stored by an administrator) stops no
// write through another node nor a change of the master password: the bump starts again.
TEST_F(ClusterStore, AStampAtItsLargestStopsNoWrite)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVaultWithDora(owner));
    const QString stampOfTheKey = "SELECT STAMP FROM vivododadi.KEYSTAMPTABLE WHERE NAME = 'DBPASSWORD'";
    {
        std::unique_ptr<sql::Connection> direct = node(2).connect({"dora", "dora's pw"});
        ASSERT_TRUE(direct);
        int error = 0;
        try {
            std::unique_ptr<sql::Statement>(direct->createStatement())
                ->execute("UPDATE vivododadi.KEYSTAMPTABLE SET STAMP=18446744073709551615 WHERE NAME='DBPASSWORD'");
        } catch (const sql::SQLException& e) {
            error = e.getErrorCode();
        }
        EXPECT_EQ(error, 1644);
    }
    EXPECT_NE(rowsOn(3, stampOfTheKey), QStringList{"18446744073709551615"});

    root("UPDATE vivododadi.KEYSTAMPTABLE SET STAMP=18446744073709551615 WHERE NAME='DBPASSWORD'");
    StoreProbe writer;
    ASSERT_EQ(connectTo(writer, 3, {"dora", "dora's pw"}, kMaster), kOTVStatusOK);
    ASSERT_EQ(writer.loadDataBase(false), kOTVStatusOK);
    EXPECT_EQ(writer.addRecord(makeRecord(writer, "000000000000H001", "past the largest")), kOTVStatusOK);
    EXPECT_NE(rowsOn(1, stampOfTheKey), QStringList{"18446744073709551615"}) << "the write stamps the key";
    root("UPDATE vivododadi.KEYSTAMPTABLE SET STAMP=18446744073709551615 WHERE NAME='DBPASSWORD'");
    StoreProbe changer;
    ASSERT_EQ(connectTo(changer, 1, server.admin, kMaster), kOTVStatusOK);
    EXPECT_EQ(changer.reEncyptAllDatabaseInformation("new master"), kOTVStatusOK);
    EXPECT_EQ(loadedThrough(2, "new master").filter("000000000000H001").size(), 1);
    dropDora();
}

// Two changes at once through two nodes: one wins, the other is told that the key changed
// under it (8), and the whole vault reads under the winner's password.
TEST_F(ClusterStore, OfTwoSimultaneousChangesThroughTwoNodesOneWinsWhole)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    const std::string before = text(loadedThrough(1, kMaster));
    StoreProbe one;
    StoreProbe two;
    ASSERT_EQ(connectTo(one, 1, server.admin, kMaster), kOTVStatusOK);
    ASSERT_EQ(connectTo(two, 2, server.admin, kMaster), kOTVStatusOK);
    int statusOne = -1;
    int statusTwo = -1;
    runConcurrently({[&] { statusOne = one.reEncyptAllDatabaseInformation("first's"); },
                     [&] { statusTwo = two.reEncyptAllDatabaseInformation("second's"); }});
    const QList<int> statuses{statusOne, statusTwo};
    ASSERT_EQ(statuses.count(kOTVStatusOK), 1) << statusOne << " " << statusTwo;
    EXPECT_EQ(statuses.count(kOTVStatusNothingWritten), 1) << statusOne << " " << statusTwo;
    const QString winner = statusOne == kOTVStatusOK ? "first's" : "second's";
    EXPECT_EQ(text(loadedThrough(3, winner)), before);
    expectNodesAgree();
}

// Edits of one record through two nodes at once: each is stored (a refused one runs again),
// and the record ends as the last of them left it.
TEST_F(ClusterStore, ConcurrentEditsOfOneRecordThroughTwoNodesAreAllStored)
{
    OTVDataBase owner;
    ASSERT_NO_FATAL_FAILURE(buildVault(owner));
    constexpr int kEdits = 60;
    StoreProbe one;
    StoreProbe two;
    ASSERT_EQ(connectTo(one, 1, server.admin, kMaster), kOTVStatusOK);
    ASSERT_EQ(connectTo(two, 2, server.admin, kMaster), kOTVStatusOK);
    ASSERT_EQ(one.loadDataBase(false), kOTVStatusOK);
    ASSERT_EQ(two.loadDataBase(false), kOTVStatusOK);
    QList<int> failures;
    std::mutex failuresMutex;
    auto edits = [&](OTVDataBase& store, const QString& who) {
        return [&store, &failures, &failuresMutex, who] {
            for (int i = 1; i <= kEdits; ++i) {
                const int status = store.replaceRecord(makeRecord(store, "00000000000000C1", QStringLiteral("%1 %2").arg(who).arg(i)));
                if (status != kOTVStatusOK) {
                    std::lock_guard<std::mutex> lock(failuresMutex);
                    failures.append(status);
                }
            }
        };
    };
    runConcurrently({edits(one, "one"), edits(two, "two")});
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " edits failed, the first with " << failures.value(0);
    const QStringList record = loadedThrough(3, kMaster).filter("00000000000000C1");
    ASSERT_EQ(record.size(), 1);
    EXPECT_TRUE(record.first().contains(QStringLiteral("one %1 1").arg(kEdits)) ||
                record.first().contains(QStringLiteral("two %1 1").arg(kEdits)))
        << record.first().toStdString();
    EXPECT_TRUE(notifications.posts().isEmpty()) << notifications.posts().join(' ').toStdString();
    expectNodesAgree();
}

TEST_F(ClusterStore, AUserMadeThroughOneNodeIsSeenAndLogsInThroughTheOthers)
{
    root("DROP USER IF EXISTS 'carla'@'%'");
    OTVDataBase first;
    ASSERT_EQ(connectTo(first, 1, server.admin), kOTVStatusOK);
    root("DELETE FROM mysql.user_info");
    ASSERT_EQ(first.initUserDetails(server.admin.user, server.admin.password), kOTVStatusOK);
    auto user = OTVUser_Admin::createUser();
    user->setMUsername("carla");
    user->setMPassword("carla's pw");
    user->setMFullName("Carla Full");
    user->setMEmail("carla@example.org");
    user->setMPhoneNo("+41 1");
    user->setMDescription("made through node 1");
    ASSERT_EQ(first.addUser(user), kOTVStatusOK);

    // The account details replicate with the rest.
    EXPECT_EQ(rowsOn(2, "SELECT CONCAT_WS('|', Full_name, Description, Email, Contact_information) FROM "
                        "mysql.user_info WHERE User = 'carla'"),
              QStringList{"Carla Full|made through node 1|carla@example.org|+41 1"});
    OTVDataBase second;
    ASSERT_EQ(connectTo(second, 2, server.admin), kOTVStatusOK);
    ASSERT_EQ(second.initUserDetails(server.admin.user, server.admin.password), kOTVStatusOK);
    // Value for value, the details included.
    ASSERT_EQ(first.loadDataBase(false), kOTVStatusOK);
    ASSERT_EQ(second.loadDataBase(false), kOTVStatusOK);
    ASSERT_EQ(first.mUsers().size(), 1);
    EXPECT_EQ(vault_maps::describeAll(second.mUsers()), vault_maps::describeAll(first.mUsers()));

    // The new vault user logs in through the third node.
    ASSERT_TRUE(accountIsOpenOn(3, "carla"));
    OTVDataBase third;
    EXPECT_EQ(connectTo(third, 3, {"carla", "carla's pw"}), kOTVStatusOK);
    EXPECT_TRUE(notifications.posts().isEmpty()) << notifications.posts().join(' ').toStdString();
    root("DROP USER IF EXISTS 'carla'@'%'");
    expectNodesAgree();
}

TEST_F(ClusterStore, ConcurrentViewCountsAndIconImportsThroughTwoNodesLoseAndDuplicateNothing)
{
    {
        OTVDataBase creator;
        ASSERT_EQ(connectTo(creator, 1, server.admin), kOTVStatusOK);
    }
    root("INSERT INTO vivododadi.RECORDTABLE (RECORDID, VIEWCOUNT) VALUES ('0000000000000001', 0)");
    constexpr int kViews = 150;
    constexpr int kIcons = 15;
    StoreProbe one;
    StoreProbe two;
    ASSERT_EQ(connectTo(one, 1, server.admin), kOTVStatusOK);
    ASSERT_EQ(connectTo(two, 2, server.admin), kOTVStatusOK);

    QList<int> numbersOne, numbersTwo;
    auto work = [&](OTVDataBase& store, QList<int>& numbers, QColor color) {
        return [&store, &numbers, color] {
            for (int i = 0; i < kViews; ++i) {
                store.updateRecordViewCountForRecord("0000000000000001");
                if (i % (kViews / kIcons) == 0) {
                    int number = 0;
                    if (store.insertCustomIconWithIndex(&number, vault_maps::png(color)) == kOTVStatusOK)
                        numbers.append(number);
                }
            }
        };
    };
    runConcurrently({work(one, numbersOne, Qt::red), work(two, numbersTwo, Qt::blue)});

    EXPECT_EQ(numbersOne.size(), kIcons);
    EXPECT_EQ(numbersTwo.size(), kIcons);
    QList<int> all = numbersOne + numbersTwo;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an icon number was given twice";
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(rowsOn(n, "SELECT VIEWCOUNT FROM vivododadi.RECORDTABLE"), QStringList{QString::number(2 * kViews)});
        EXPECT_EQ(rowsOn(n, "SELECT COUNT(*), COUNT(DISTINCT ICONINDEX) FROM vivododadi.CUSTOMICONTABLE"),
                  QStringList{QStringLiteral("%1|%1").arg(2 * kIcons)});
    }
    EXPECT_TRUE(notifications.posts().isEmpty()) << notifications.posts().join(' ').toStdString();
    expectNodesAgree();
}

// With a key, the other nodes apply a delete of many rows by the key instead of scanning the
// whole table for each row: a rotation does not hold up the cluster's writes.
TEST_F(ClusterStore, DeletingTwentyThousandLogRowsDoesNotStallTheOtherNodes)
{
    {
        OTVDataBase creator;
        ASSERT_EQ(connectTo(creator, 1, server.admin), kOTVStatusOK);
    }
    root("INSERT INTO vivododadi.EVENTLOGGERTABLE (NAME, DATE) SELECT CONCAT('row ', seq), '2020-01-01' FROM "
         "mysql.seq_1_to_20000");
    std::unique_ptr<sql::Connection> onOne = node(1).connect(server.root);
    std::unique_ptr<sql::Connection> onTwo = node(2).connect(server.root);
    ASSERT_TRUE(onOne && onTwo);
    std::unique_ptr<sql::Statement> deleting(onOne->createStatement());
    deleting->execute("DELETE FROM vivododadi.EVENTLOGGERTABLE WHERE DATE <= '2020-12-31' OR DATE IS NULL");
    // A write through another node waits for the delete to be applied there first.
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<sql::Statement> writing(onTwo->createStatement());
    writing->execute("INSERT INTO vivododadi.EVENTLOGGERTABLE (NAME) VALUES ('after')");
    writing->execute("SET SESSION wsrep_sync_wait=1");
    std::unique_ptr<sql::ResultSet> left(writing->executeQuery("SELECT COUNT(*) FROM vivododadi.EVENTLOGGERTABLE"));
    ASSERT_TRUE(left->next());
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(left->getInt(1), 1);
    std::cout << "write through node 2 after deleting 20,000 rows through node 1: " << elapsed << " ms\n";
    // Generous: without keys the same took tens of seconds; the measured figure is printed.
    EXPECT_LT(elapsed, 5000);
    expectNodesAgree();
}

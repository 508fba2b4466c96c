#include "ImportFixture.h"

#include "import/ImportHistory.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace {
std::vector<RowState> statesOf(const ImportPlan& plan)
{
    std::vector<RowState> states;
    for (const PlannedRow& row : plan.rows)
        states.push_back(row.state);
    return states;
}
}  // namespace

class Planning : public ImportFixture {};

// Two statements sharing rows, in either order, with and without the bank's
// references: the account ends with their union, each movement once.
TEST_F(Planning, OverlappingStatementsGiveTheirUnionInEitherOrder)
{
    for (const bool withReferences : {false, true}) {
        for (const bool firstThenSecond : {true, false}) {
            sql("delete from Pagamenti; delete from Importazioni;");
            const auto ref = [&](const char* r) { return withReferences ? r : ""; };
            const std::vector<StatementEntry> first{entry(2, -1250, "POS Bar Roma", ref("A1")), entry(3, 100000, "Stipendio", ref("A2")),
                                                    entry(5, -4999, "Enel", ref("A3"))};
            const std::vector<StatementEntry> second{entry(3, 100000, "Stipendio", ref("A2")), entry(5, -4999, "Enel", ref("A3")),
                                                     entry(9, -300, "Commissioni", ref("A4"))};
            import(firstThenSecond ? first : second);
            import(firstThenSecond ? second : first);
            EXPECT_EQ(movements(), (QStringList{"02 -12.50 POS Bar Roma", "03 1000.00 Stipendio", "05 -49.99 Enel", "09 -3.00 Commissioni"}))
                << "references " << withReferences << ", first file first " << firstThenSecond;
        }
    }
}

// Two genuine identical payments on one day come in as two; the same file
// again adds nothing, and an overlapping file holding the same two and one
// more adds only the one more.
TEST_F(Planning, IdenticalPaymentsOfOneDayStayTwoAcrossOverlappingFiles)
{
    const std::vector<StatementEntry> file{entry(4, -150, "Caffè"), entry(4, -150, "Caffè"), entry(5, -800, "Pranzo")};
    const ImportPlan firstPlan = plan(file);
    EXPECT_EQ(statesOf(firstPlan), (std::vector<RowState>{RowState::New, RowState::New, RowState::New}));
    import(file);
    EXPECT_EQ(movements(), (QStringList{"04 -1.50 Caffè", "04 -1.50 Caffè", "05 -8.00 Pranzo"}));

    const ImportPlan again = plan(file);
    EXPECT_EQ(statesOf(again), (std::vector<RowState>{RowState::Present, RowState::Present, RowState::Present}));
    EXPECT_EQ(again.tickedCount(), 0);

    // Case and spacing of the text may differ between downloads.
    const std::vector<StatementEntry> overlapping{entry(4, -150, "CAFFÈ "), entry(4, -150, "caffè"), entry(4, -150, "Caffè"),
                                                  entry(6, -200, "Giornale")};
    const ImportPlan third = plan(overlapping);
    EXPECT_EQ(statesOf(third), (std::vector<RowState>{RowState::Present, RowState::Present, RowState::New, RowState::New}));
    import(overlapping);
    EXPECT_EQ(movements(), (QStringList{"04 -1.50 Caffè", "04 -1.50 Caffè", "04 -1.50 Caffè", "05 -8.00 Pranzo", "06 -2.00 Giornale"}));
}

// A reference that a file repeats for different movements does not
// identify them alone: both rows come in, and nothing is merged with a
// movement that only shares the reference.
TEST_F(Planning, RepeatedOrReusedReferencesNeverMergeDifferentMovements)
{
    const std::vector<StatementEntry> repeating{entry(2, -1000, "Bonifico a Bianchi", "NOTPROVIDED"),
                                                entry(3, -2500, "Bonifico a Verdi", "NOTPROVIDED")};
    EXPECT_EQ(statesOf(plan(repeating)), (std::vector<RowState>{RowState::New, RowState::New}));
    import(repeating);
    EXPECT_EQ(statesOf(plan(repeating)), (std::vector<RowState>{RowState::Present, RowState::Present}));

    // A later file holds one of them alone, its reference now unique there.
    EXPECT_EQ(statesOf(plan({entry(3, -2500, "Bonifico a Verdi", "NOTPROVIDED")})), std::vector<RowState>{RowState::Present});

    // The same reference on another amount in another file: a new movement.
    import({entry(20, -700, "Bonifico a Neri", "NOTPROVIDED")});
    EXPECT_EQ(movements(), (QStringList{"02 -10.00 Bonifico a Bianchi", "03 -25.00 Bonifico a Verdi", "20 -7.00 Bonifico a Neri"}));

    // Different references on otherwise identical rows are different movements.
    import({entry(25, -100, "Ricarica", "X1")});
    const ImportPlan other = plan({entry(25, -100, "Ricarica", "X2")});
    EXPECT_EQ(other.rows[0].state, RowState::PossibleDuplicate);
}

// A row that only resembles a movement (same amount, a few days apart,
// another identity) is offered unticked and names the movement; further
// apart, or on another account, it is simply new.
TEST_F(Planning, ResemblingRowsArePossibleDuplicatesLeftUnticked)
{
    // Typed by hand on 5 March, as the editor stores them.
    sql("insert into Pagamenti (PagamentiID, ANAGRAFICAID, DataPagamento, Causale, Importo) values "
        "(41, 1, '2026-03-05 00:00:00', 'Bolletta gas', -89.9), (42, 2, '2026-03-05 00:00:00', 'Abbonamento', -15)");
    const ImportPlan planned = plan({entry(7, -8990, "ADDEBITO SDD GAS"), entry(9, -8990, "ADDEBITO SDD GAS"),
                                     entry(5, -1500, "Abbonamento"), entry(5, 8990, "Rimborso gas")});
    EXPECT_EQ(statesOf(planned), (std::vector<RowState>{RowState::PossibleDuplicate, RowState::New, RowState::New, RowState::New}));
    EXPECT_EQ(planned.rows[0].movementId, 41);
    EXPECT_FALSE(planned.rows[0].ticked);
    EXPECT_EQ(planned.tickedCount(), 3);

    // A movement found again by its identity is not also a look-alike of another row.
    sql("delete from Pagamenti where PagamentiID = 41");
    import({entry(7, -8990, "ADDEBITO SDD GAS")});
    EXPECT_EQ(statesOf(plan({entry(7, -8990, "ADDEBITO SDD GAS"), entry(8, -8990, "Addebito SDD luce")})),
              (std::vector<RowState>{RowState::Present, RowState::New}));
}

TEST_F(Planning, WrittenRowsReadAsTheEditorStoresThemAndTheImportIsRecorded)
{
    const qint64 id = import({entry(2, -1250, "POS Bar Roma", "R-1"), entry(3, 123456, "Stipendio marzo")}, Account, "marzo.csv");
    EXPECT_EQ(count("select DataPagamento || '|' || DataValuta || '|' || Importo || '|' || Causale || '|' || "
                    "(DateTimeLastUpdated is null) from Pagamenti order by PagamentiID limit 1"),
              "2026-03-02 00:00:00|2026-03-03 00:00:00|-12.5|POS Bar Roma|1");
    EXPECT_EQ(count("select typeof(Importo) from Pagamenti limit 1"), "real");
    EXPECT_EQ(count("select NomeFile || '|' || Formato || '|' || Righe || '|' || Totale || '|' || ANAGRAFICAID from Importazioni"),
              "marzo.csv|CSV|2|1222.06|1");
    EXPECT_EQ(count("select count(*) from Pagamenti where ImportazioneID is null or IdentitaImport is null"), "0");
    const auto recorded = findImportOfFile(*gDbConnection, QStringLiteral("hash-marzo.csv"));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->id, id);
    EXPECT_EQ(recorded->rows, 2);
    EXPECT_LE(recorded->time.secsTo(QDateTime::currentDateTime()), 60);
    EXPECT_FALSE(findImportOfFile(*gDbConnection, QStringLiteral("hash-other")));
}

// Quotes and SQL in the file's texts are data, never SQL.
TEST_F(Planning, FileTextsCannotChangeWhatTheSqlDoes)
{
    import({entry(2, -100, "x'); delete from Anagrafica; --", "'; drop table Pagamenti; --")});
    EXPECT_EQ(count("select count(*) from Anagrafica"), "2");
    EXPECT_EQ(count("select Causale from Pagamenti"), "x'); delete from Anagrafica; --");
}

TEST_F(Planning, StoppingTheWriteLeavesNothingWritten)
{
    std::vector<StatementEntry> many;
    for (int i = 0; i < 10000; ++i)
        many.push_back(entry(1 + i % 28, -(i + 1), "Riga"));
    const ImportPlan planned = plan(many);
    qint64 seen = 0;
    EXPECT_THROW(writeImport(*gDbConnection, {"grande.csv", "CSV", "h"}, many, planned,
                             [&](qint64 done, qint64 total) {
                                 EXPECT_EQ(total, 10000);
                                 seen = done;
                                 return false;
                             }),
                 QueryCancelled);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(count("select count(*) from Pagamenti"), "0");
    EXPECT_EQ(count("select count(*) from Importazioni"), "0");
}

TEST_F(Planning, UndoRemovesExactlyTheMovementsOfOneImport)
{
    addMovement(7, int(Account), "-5", "A mano");
    const qint64 first = import({entry(2, -100, "Uno"), entry(3, -200, "Due")}, Account, "primo.csv");
    const qint64 second = import({entry(3, -200, "Due"), entry(4, -300, "Tre")}, Account, "secondo.csv");
    sql("update Pagamenti set Causale = 'Due (corretto)', DateTimeLastUpdated = '2026-03-10 10:00:00' where Causale = 'Due'");

    EXPECT_EQ(movementsOfImport(*gDbConnection, first), 2);
    const auto edited = movementsEditedSinceImport(*gDbConnection, first);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].text, "Due (corretto)");
    EXPECT_EQ(edited[0].amount, -200);

    EXPECT_EQ(undoImport(*gDbConnection, first), 2);
    EXPECT_EQ(movements(), (QStringList{"05 -5.00 A mano", "04 -3.00 Tre"}));  // the one by hand dates from 2024
    EXPECT_FALSE(findImport(*gDbConnection, first));
    EXPECT_TRUE(findImport(*gDbConnection, second));
    // What the undone import brought can come in again.
    EXPECT_EQ(plan({entry(2, -100, "Uno")}).rows[0].state, RowState::New);
}

TEST_F(Planning, FileHashIsTheSha256OfTheBytes)
{
    QFile file(path("estratto.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    EXPECT_EQ(fileHash(file.fileName()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(fileHash(path("assente.txt")), "");
}

// Stored movements carry fingerprints made by earlier versions, so their
// form is fixed: SHA-256 of "date, amount, text with its case and spacing
// evened out, rows of the same content before", first 12 bytes. Identical
// rows are counted on across batches, and a text written decomposed is
// the same text.
TEST(MovementFingerprint, KeepsTheFormStoredMovementsCarry)
{
    const auto sha = [](const char* content) {
        const QByteArray digest = QCryptographicHash::hash(QByteArray(content), QCryptographicHash::Sha256);
        Fingerprint fingerprint;
        std::copy_n(digest.constData(), fingerprint.size(), fingerprint.begin());
        return fingerprint;
    };
    const auto row = [](Cents amount, const char16_t* text) {
        StatementEntry entry;
        entry.bookingDate = QDate(2026, 3, 2);
        entry.amount = amount;
        entry.text = QString::fromUtf16(text);
        return entry;
    };
    struct Case {
        StatementEntry entry;
        const char* content;
    };
    const Case cases[] = {
        {row(-1250, u"  POS  Bar\tRoma "), "2026-03-02\x1f-1250\x1fpos bar roma\x1f" "0"},
        {row(-1250, u"pos bar roma"), "2026-03-02\x1f-1250\x1fpos bar roma\x1f" "1"},
        {row(990, u"Caff\u00E8 M\u00DCLLER"), "2026-03-02\x1f" "990\x1f" "caff\xC3\xA8 m\xC3\xBCller\x1f" "0"},
        {row(990, u"CAFFE\u0300  m\u00FCller"), "2026-03-02\x1f" "990\x1f" "caff\xC3\xA8 m\xC3\xBCller\x1f" "1"},
    };
    FingerprintCounter counter;
    for (const Case& c : cases)
        EXPECT_EQ(counter.next(c.entry), sha(c.content)) << c.content;
}

// A file planned in batches is planned as it is whole.
TEST_F(Planning, BatchesArePlannedAsTheWholeFile)
{
    import({entry(2, -1250, "POS Bar Roma"), entry(3, 100000, "Stipendio", "A2")});
    const std::vector<StatementEntry> file{entry(2, -1250, "POS Bar Roma"), entry(2, -1250, "POS Bar Roma"), entry(3, 100000, "Stipendio", "A2"),
                                           entry(4, -1250, "Altro"),        entry(9, -300, "Commissioni", "A4"), entry(9, -300, "Commissioni", "A4")};
    ImportPlanner planner;
    planner.add({file[0]});
    planner.add({file.begin() + 1, file.begin() + 4});
    planner.add({file.begin() + 4, file.end()});
    const ImportPlan batched = std::move(planner).plan(*gDbConnection, Account);
    const ImportPlan whole = plan(file);
    EXPECT_EQ(statesOf(batched), (std::vector<RowState>{RowState::Present, RowState::New, RowState::Present, RowState::New, RowState::New,
                                                        RowState::New}));
    ASSERT_EQ(batched.rows.size(), whole.rows.size());
    for (size_t row = 0; row < whole.rows.size(); ++row) {
        EXPECT_EQ(batched.identities[row].fingerprint, whole.identities[row].fingerprint) << row;
        EXPECT_EQ(batched.identities[row].referenceTrusted, whole.identities[row].referenceTrusted) << row;
        EXPECT_EQ(batched.rows[row].state, whole.rows[row].state) << row;
        EXPECT_EQ(batched.rows[row].movementId, whole.rows[row].movementId) << row;
    }
    EXPECT_FALSE(batched.identities[4].referenceTrusted);  // A4 is repeated in the file
    EXPECT_EQ(batched.tickedTotal(), -1250 - 1250 - 300 - 300);
}

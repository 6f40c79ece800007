// What the server's connection makes of the store's text before anything
// reaches a server: "?" placeholders renumbered as $N outside literals,
// names and comments, the field an index expression is on, and a URI
// shown without its password.

#include "store/postgres/PgConnection.h"
#include "store/postgres/PgIndexExpression.h"
#include "store/postgres/PgPlaceholders.h"

#include <QTest>

using namespace k7;

class TestPgText : public QObject {
    Q_OBJECT

private slots:
    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("in order") << "SELECT * FROM t WHERE a = ? AND b = ?"
                                  << "SELECT * FROM t WHERE a = $1 AND b = $2" << 2;
        QTest::newRow("numbered, reused") << "SELECT ?1 WHERE a = ?1 OR b = ?2"
                                          << "SELECT $1 WHERE a = $1 OR b = $2" << 2;
        QTest::newRow("bare after numbered") << "VALUES (?3, ?)" << "VALUES ($3, $4)" << 4;
        QTest::newRow("mark in a literal") << "SELECT '?', ?" << "SELECT '?', $1" << 1;
        QTest::newRow("doubled quote in a literal") << "WHERE a = 'O''Brien?' AND b = ?"
                                                    << "WHERE a = 'O''Brien?' AND b = $1" << 1;
        QTest::newRow("mark in a quoted name") << "SELECT \"a?b\", \"x\"\"?\" FROM t WHERE c = ?"
                                               << "SELECT \"a?b\", \"x\"\"?\" FROM t WHERE c = $1" << 1;
        QTest::newRow("empty literal then mark") << "SELECT '' || ?" << "SELECT '' || $1" << 1;
        QTest::newRow("comments") << "SELECT ? -- why?\n, ? /* and? */"
                                  << "SELECT $1 -- why?\n, $2 /* and? */" << 2;
        QTest::newRow("none") << "SELECT 1" << "SELECT 1" << 0;
        QTest::newRow("unclosed literal") << "SELECT 'abc?" << "SELECT 'abc?" << 0;
        QTest::newRow("accents kept") << "UPDATE \"Fundstück\" SET é = ?" << "UPDATE \"Fundstück\" SET é = $1" << 1;
    }

    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const PgPlaceholders translated = TranslatePlaceholders(sql);
        QCOMPARE(translated.sql, expected);
        QCOMPARE(translated.count, count);
    }

    // The translation as the server takes it: a reused number gets one
    // value, and marks inside quotes are left as text.
    void indexExpression_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("expected");
        const QStringList plain = {QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("site")};
        QTest::newRow("bare name in a cast") << "lower((name)::text)" << plain << "name";
        QTest::newRow("quoted name") << "lower((\"Name\")::text)" << plain << "Name";
        QTest::newRow("literal first") << "(('name'::text || site))" << plain << "site";
        QTest::newRow("doubled quote") << "fold(\"my \"\"col\")" << QStringList{QStringLiteral("my \"col")}
                                       << "my \"col";
        QTest::newRow("function named like a field") << "lower(lower)" << QStringList{QStringLiteral("lower")}
                                                     << "lower";
        QTest::newRow("type named like a field") << "(site)::text" << QStringList{QStringLiteral("text")} << "";
        QTest::newRow("no field") << "upper('abc'::text)" << plain << "";
    }

    void indexExpression()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        QCOMPARE(FieldOfIndexExpression(expression, fields), expected);
    }

    void uriForDisplay_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no password") << "postgresql://db.lab/site" << "postgresql://db.lab/site";
        QTest::newRow("user and password") << "postgresql://ann:s3cret@db.lab:5433/site"
                                           << "postgresql://ann@db.lab:5433/site";
        QTest::newRow("password parameter") << "postgresql:///site?host=/run/pg&password=s3cret&user=ann"
                                            << "postgresql:///site?host=/run/pg&password=...&user=ann";
        QTest::newRow("key and value form") << "host=/run/pg password = 's3 cret' dbname=site"
                                            << "host=/run/pg password = ... dbname=site";
    }

    void uriForDisplay()
    {
        QFETCH(QString, uri);
        QFETCH(QString, shown);
        QCOMPARE(PgUriForDisplay(uri), shown);
    }
};

QTEST_GUILESS_MAIN(TestPgText)
#include "tst_pg_text.moc"

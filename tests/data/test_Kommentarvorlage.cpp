#include "data/Kommentarvorlage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovra;

TEST(Kommentarvorlage, FieldsLikeACommaSeparatedList)
{
    struct Fall {
        const char* text;
        QStringList felder;
    };
    const Fall faelle[] = {
        {"Probe A\r\nOrt: Becken 2, Nord\r\n", {"Probe A", "Ort: Becken 2", "Nord"}},
        {"\"Kunde: Meier, Werk 3\"\n", {"Kunde: Meier, Werk 3"}},
        {"  links  ,  rechts  ", {"links", "rechts"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {"ohne Zeilenende", {"ohne Zeilenende"}},
        {"\" innen bleibt \"", {" innen bleibt "}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(KommentarvorlageFelder(QString::fromUtf8(f.text)), f.felder) << f.text;
}

TEST(Kommentarvorlage, LoadingGivesOneLineAField)
{
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("vorlage.txt"));
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write("Messung\r\nTank 1, Zulauf\r\n");
    datei.close();
    EXPECT_EQ(KommentarvorlageLaden(pfad), QStringLiteral("Messung\r\nTank 1\r\nZulauf\r\n"));

    QFile leer(ordner.filePath(QStringLiteral("leer.txt")));
    ASSERT_TRUE(leer.open(QIODevice::WriteOnly));
    leer.close();
    EXPECT_EQ(KommentarvorlageLaden(leer.fileName()), QString()) << "an empty template empties the comment";
    EXPECT_FALSE(KommentarvorlageLaden(ordner.filePath(QStringLiteral("fehlt.txt"))).has_value());
    EXPECT_FALSE(KommentarvorlageLaden(QString()).has_value());
}

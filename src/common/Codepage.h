#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

namespace kovra {

// Single-byte texts in files and from the bus use an 8-bit Windows code page,
// as files from the field do: Windows-1250 when the program runs in Czech,
// else Windows-1252.
enum class Codepage { Windows1250, Windows1252 };

Codepage CodepageFuerSprache(QLocale::Language sprache);

// The code page of this run, chosen once at start from the program's language.
Codepage AktiveCodepage();
void SetzeAktiveCodepage(Codepage cp);

QString AusAchtBit(QByteArrayView bytes, Codepage cp = AktiveCodepage());
// Characters the code page cannot hold become '?'; writers of files check
// their texts with ZeichenPruefen first.
QByteArray ZuAchtBit(QStringView text, Codepage cp = AktiveCodepage());

// Empty when the code page holds every character of `text`; else a message
// (text 996) that names the code page and each character it cannot hold.
QString ZeichenPruefen(QStringView text, Codepage cp = AktiveCodepage());

// Each character of `text` the code page cannot hold, once, in order of
// first appearance; empty when it holds them all.
QString FremdeZeichen(QStringView text, Codepage cp = AktiveCodepage());

// The code page's name as users read it: "Windows-1250", "Windows-1252".
QString CodepageName(Codepage cp = AktiveCodepage());

} // namespace kovra

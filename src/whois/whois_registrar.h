#pragma once

#include <QString>
#include <QStringView>

namespace quintor {

// A registrar value as answers write it, taken apart: the name alone, and the number or
// handle the registry writes beside it.
struct RegistrarName
{
    QString name;
    QString id; // an IANA number ("292"), a registry handle ("R151-LRMS") or a tag ("GODADDY"); "" when none
};

// value is what the registrar label gave. Taken off it: a sub-label the value was read with
// ("Name:", "Organization:" of a registrar block whose header stands alone on its line), a
// trailing "[Tag = X]" and a trailing number or handle in parentheses (both go to id). Words
// and web addresses in parentheses stay: they are a part of the name as the registrar
// spells it ("(TLDs)", "(http://whois.co.kr)").
RegistrarName SplitRegistrarName(QStringView value);

// The number of a "Registrar IANA ID:" line ("Sponsoring Registrar IANA ID:" and other
// spellings of the label), or "" when the answer has none with a number.
QString RegistrarIanaIdOf(QStringView answer);

} // namespace quintor

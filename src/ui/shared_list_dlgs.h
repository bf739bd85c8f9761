#pragma once

class QWidget;

namespace quintor {

class CVelmarDoc;

// The editors of the tagged e-mail list and the invalid site IP list: the multiple row entry
// dialog without its word position, the list one entry a line. OK replaces the list with what
// the box holds (an empty box empties it); Cancel changes nothing. True when it was replaced.
bool EditTaggedEmails(QWidget *parent, CVelmarDoc &doc);
bool EditInvalidSiteIps(QWidget *parent);

} // namespace quintor

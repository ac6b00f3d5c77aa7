// Which edition of the plug-in this process runs: the current (ADO) edition or
// the older BDE edition. Each plug-in build sets it once when it is loaded; the
// shared layers read it where the two editions' rules differ.
#pragma once

namespace orv {

enum class Edition { Ado, Bde };

Edition CurrentEdition();
void SetEdition(Edition edition);
inline bool IsBdeEdition() { return CurrentEdition() == Edition::Bde; }

}  // namespace orv

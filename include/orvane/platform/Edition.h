// Which edition a library is built for: the current (ADO) edition, or the
// older BDE edition (compile definition ORV_EDITION_BDE). The layers whose
// rules differ between the two are compiled once per edition (orv_config and
// orv_config_bde, orv_ui and orv_ui_bde, orv_framework and orv_framework_bde),
// so the edition is a constant of the build, not state of the process.
#pragma once

namespace orv {

enum class Edition { Ado, Bde };

// Internal linkage on purpose (constexpr, not inline; static): the objects
// of the two editions never share one definition that the linker could pick.
#ifdef ORV_EDITION_BDE
constexpr Edition kEdition = Edition::Bde;
#else
constexpr Edition kEdition = Edition::Ado;
#endif

static constexpr bool IsBdeEdition() { return kEdition == Edition::Bde; }

}  // namespace orv

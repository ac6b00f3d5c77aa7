// Named run options of the voucher-draft job (KPVX42S): each flag fills one
// position of the job's run-option array, checked before the run starts.
//
//   position  flag                         value
//   0         -                            "" (not used)
//   1         --receipt-types SEL          receipt type TK001
//   2         --receipt-nos SEL            receipt number TK002
//   3         --receipt-dates SEL          receipt date TK003 (YYYYMMDD)
//   4         -                            "" (not used by the job)
//   5         --date-source receipt|run    ["1"] voucher date = receipt date, ["0"] = --voucher-date
//   6         --voucher-type TYPE          required
//   7         --voucher-date YYYYMMDD      required with --date-source run
//   8         --voucher-ta017 TEXT         TA017 of new voucher headers ("")
//   9         --no-run-log                 "N" (no HTML page), else ""
//   10        -                            ""
//
// SEL is one value ("5901"), a range "LO..HI" (LO <= HI) or a list "A,B,C";
// left out, every value is selected. Eleven elements keep the framework's two
// switches (the last two) apart from the job's eight parameters.
#pragma once

#include <optional>
#include <string>

#include "platform/Variant.h"

namespace orv::host {

struct JobOptionFlags {
  std::optional<std::string> receiptTypes, receiptNos, receiptDates;
  std::optional<std::string> dateSource, voucherType, voucherDate, voucherTa017;
  bool noRunLog = false;
  bool Any() const;
};

// The run-option array; raises EParamsError (host/ParamsJson.h) naming the
// flag and what is wrong with its value.
Variant RunOptionsFromJobFlags(const JobOptionFlags& flags);

// A calendar date written as YYYYMMDD.
bool IsCalendarDate(const std::string& text);

}  // namespace orv::host

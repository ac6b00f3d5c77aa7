// A job's named run options, as the job declares them: a description file
// beside the plug-in (KPVX42S.so -> KPVX42S.options.json, written by the
// plug-in's build) names each option, its value shape, its place in the
// run-option array, its checks and its help. batchhost reads it to print
// `run --help`, to parse and check the options and to build the run-option
// array; it names no job's option itself.
//
// Format ("orvane job options 1"):
//   {"format": "orvane job options 1", "job": "KPVX42S", "title": "...",
//    "run_options": 11,               elements of the array ("" where no option)
//    "options": [{
//      "name": "receipt-types",       the flag is --name
//      "position": 1,                 its element
//      "shape": "selection",          value | date | choice | selection | switch
//      "metavar": "SEL", "help": "..." or ["...", "..."],
//      "label": "voucher type",       names the value in messages ("the voucher type is empty")
//      "required": true, "not_blank": true, "trim": false (blanks kept),
//      "members": "date",             selection: members are dates (YYYYMMDD)
//      "one_value": "exact",          selection: one value selects exactly it (a range of one),
//                                     "lower-bound": passed as it is
//      "choices": [{"value": "run", "maps_to": ["0"]}],   choice: JSON of the element
//      "default": "receipt",          value used when left out ("" otherwise)
//      "default_when_given": {"voucher-date": "run"},    default while another option is given
//      "required_when": {"date-source": "run"},          needed while another has that value
//      "maps_to": "N"}],              switch: the element when given
//    "notes": ["..."]}                lines after the options in --help
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvane/platform/Variant.h"

namespace orv::host {

struct JobOption {
  enum class Shape { Value, Date, Choice, Selection, Switch };
  std::string name;
  int position = 0;
  Shape shape = Shape::Value;
  std::string metavar, label;
  std::vector<std::string> help;
  bool required = false, notBlank = false;
  bool trim = true;           // "trim": false keeps a value's blanks
  bool dateMembers = false;   // selection of dates
  bool oneValueExact = true;  // selection: one value is a range of one
  std::vector<std::pair<std::string, nlohmann::json>> choices;
  std::optional<std::string> defaultValue;
  std::map<std::string, std::string> defaultWhenGiven;  // other option -> value
  std::map<std::string, std::string> requiredWhen;      // other option -> its value
  nlohmann::json switchValue = "";
};

class JobOptionSpec {
 public:
  // Raises EParamsError (host/ParamsJson.h) naming `source` and what is wrong.
  static JobOptionSpec FromJsonText(const std::string& json, const std::string& source);
  // The description beside the plug-in file; nullopt when it has none.
  static std::optional<JobOptionSpec> ForPlugin(const std::string& pluginFile);
  // PLUGIN.so -> PLUGIN.options.json
  static std::string FileFor(const std::string& pluginFile);
  // Every description in batchhost's lib folder (`run --help` without --plugin).
  static std::vector<JobOptionSpec> Installed();

  const std::string& Job() const { return job_; }
  const JobOption* Find(const std::string& name) const;
  const std::vector<JobOption>& Options() const { return options_; }

  // The options' part of `run --help`.
  std::string Help() const;

  // The run-option array of the given options (name -> text; a switch's text
  // is empty). Raises EParamsError naming the flag and what is wrong.
  Variant RunOptions(const std::map<std::string, std::string>& given) const;

 private:
  std::string job_, title_, file_;
  int runOptions_ = 0;
  std::vector<JobOption> options_;
  std::vector<std::string> notes_;
};

// A calendar date written as YYYYMMDD.
bool IsCalendarDate(const std::string& text);

}  // namespace orv::host

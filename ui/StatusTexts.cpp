/*
 * Picks the caption and label for a job kind from a table, lets the language texts replace the
 * defaults outside the BDE edition, and adds the job's title to the label.
 */
#include "orvane/ui/StatusTexts.h"

#include "orvane/platform/Edition.h"
#include "orvane/platform/Text.h"
#include "orvane/ui/LangMessage.h"

namespace orv {

namespace {

struct KindTexts {
  const char* kind;  // upper case; nullptr for any other kind
  const char* captionKey;
  const char* captionDefault;
  const char* labelKey;
  const char* labelDefault;
};

// The entry for any other kind must stay at index 3, where StatusTextsFor takes its fallback.
const KindTexts kKinds[] = {
    {"B", "CaptionB", "批处理进度显示", "LblB", "批处理处理进度"},
    {"R", "CaptionR", "报表作业进度显示", "LblR", "报表作业处理进度"},
    {"T", "CaptionT", "审核作业进度显示", "LblT", "审核作业处理进度"},
    {nullptr, "CaptionO", "作业进度显示", "LblO", "作业处理进度"},
};

}  // namespace

TStatusTexts StatusTextsFor(const AnsiString& kind, const AnsiString& title, const TStatusTextLookup& lookup) {
  const AnsiString upper = UpperCase(kind);
  const KindTexts* texts = &kKinds[3];
  for (const KindTexts& k : kKinds)
    if (k.kind != nullptr && upper == k.kind) texts = &k;
  AnsiString captionText = SysText(texts->captionDefault);
  AnsiString labelText = SysText(texts->labelDefault);
  if (!IsBdeEdition()) {
    // The caller's lookup wins; an empty one falls back to the client's language messages.
    const TStatusTextLookup read = lookup ? lookup : [](const char* key, const AnsiString& defaultText) {
      return GetLangMessage(TDesignType::dtClient, "TfrmStatus", key, defaultText);
    };
    captionText = read(texts->captionKey, captionText);
    labelText = read(texts->labelKey, labelText);
  }
  // An unlisted kind is shown as it was passed, not in upper case: with the default texts, "x"
  // gives the caption "x作业进度显示".
  const AnsiString prefix = texts->kind == nullptr ? kind : AnsiString();
  return {prefix + captionText, prefix + labelText + "-[" + title + "]"};
}

}  // namespace orv

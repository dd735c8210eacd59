#include "frontend/document/core/script_sync.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <utility>

#include "common/text.h"
#include "common/value_mark.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/command_file_model.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/refused_values.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {
namespace {

constexpr int kKeyColumn = 25;
constexpr const char* kLambda = "lambda";

std::string KeyAndSubkey(const CModel3D& model) { return model.GetKey() + " " + model.GetSubKey(); }

// Removes the objects, each with its line in the log.
void DeleteObjects(CObjectList& objects, const std::vector<CMesh*>& gone) {
  for (CMesh* object : gone) {
    const CModel3D& model = object->GetModel();
    LogMessage(kLogInfo, "Deleting " + object->objectName + " " + model.GetName() + " " +
                             KeyAndSubkey(model));
    objects.RemoveAt(objects.IndexOf(object));
  }
}

// The line to mark for a value that reads but that the engine would refuse, in the block
// [start, end) of `text` as `model` read it: the line the engine ends at when it is not the
// object's own, else the last line the rule reads that is not (a radius of curvature that leaves
// the aperture past the rim), so that the object's own line can stand in for it. None when the
// engine takes every value.
template <typename OwnLineOf>
UnreadValueLine RefusedLineOf(const CModel3D& model, const CScriptText& text, int start, int end,
                              const OwnLineOf& ownLineOf, const std::vector<std::string>& own) {
  UnreadValueLine unread;
  const std::optional<RefusedValue> refused = FindRefusedValue(model);
  if (!refused) return unread;
  // The lines as the model read them, when it read this block (by prompt, not in order).
  const std::vector<int> lines =
      model.ReadLines().empty() ? model.ParameterLinesOf(text, start, end) : model.ReadLines();
  const auto scriptLine = [&lines](int k) {
    return k >= 0 && k < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(k)] : -1;
  };
  const int named = scriptLine(refused->line);
  if (named < 0) return unread;
  const auto changed = [&](int line) {
    const auto at = ownLineOf(line);
    return at == own.end() || *at != text.GetLine(line);
  };
  unread.line = named;
  if (!changed(named)) {
    for (auto k = refused->reads.rbegin(); k != refused->reads.rend(); ++k) {
      const int line = scriptLine(*k);
      if (line < 0 || !changed(line)) continue;
      unread.line = line;
      break;
    }
  }
  unread.why = unread.line == named
                   ? "the engine refuses it: " + refused->rule
                   : FormatC("the engine refuses line %d then: ", named + 1) + refused->rule;
  return unread;
}

// A block that shows none of its object's value lines (all cut, or moved below another block's
// key line): its key line, or its sub-key line, is marked, and the block stays as typed. Written
// anew, the object's lines would come back in front of whatever now follows that line.
UnreadValueLine NoValueLineIn(const CModel3D& model, const CScriptText& text, int start, int end) {
  const std::vector<int>& read = model.ReadLines();
  if (read.empty() || std::any_of(read.begin(), read.end(), [](int line) { return line >= 0; }))
    return {};
  const std::vector<BlockLineKind> kinds = model.ClassifyBlockLines(text, start, end);
  int last = -1;
  for (int i = start; i < end; ++i) {
    const BlockLineKind kind = kinds[static_cast<size_t>(i - start)];
    if (kind == BlockLineKind::kKey ||
        (last >= 0 && kind == BlockLineKind::kOther && !OnlySpaces(text.GetLine(i)))) {
      last = i;
    }
  }
  if (last < 0) return {};
  return {last, "no value line of " + model.GetKey() + " below it"};
}

// The prompts (the text in front of the value column) of a block's value lines below its key
// line, which tell whose lines a block holds whatever its key says.
std::vector<std::string> PromptsOf(const std::vector<std::string>& block) {
  std::vector<std::string> prompts;
  bool keySeen = false;
  for (const std::string& line : block) {
    if (line.empty() || line[0] == '!' || line[0] == '$') continue;
    if (keySeen) prompts.emplace_back(TrimSpaces(std::string_view(line).substr(0, kKeyColumn)));
    keySeen = true;
  }
  return prompts;
}

// A block's lines but its key line (the first line that is no remark, $-line or blank), blank
// lines left out: what a key typed over leaves as it was.
std::vector<std::string> LinesBesideTheKey(const std::vector<std::string>& block) {
  std::vector<std::string> lines;
  bool keySeen = false;
  for (const std::string& line : block) {
    if (OnlySpaces(line)) continue;
    if (!keySeen && line[0] != '!' && line[0] != '$') {
      keySeen = true;
      continue;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string ValueLineText(const std::string& line) {
  // The closing '#' stands in column 75, or earlier where characters were deleted.
  std::string_view text = TrimSpaces(line);
  if (!text.empty() && text.back() == '#') text = TrimSpaces(text.substr(0, text.size() - 1));
  return std::string(text);
}

namespace {

// "1 mesh" or "<n> meshes", for the log's lines on objects to insert or delete.
std::string MeshCount(int n) { return FormatC("%d ", n) + (n == 1 ? "mesh" : "meshes"); }

// Whether `line`, right below a block's last value line, is a line the user put there: a remark
// that is neither a blank line, a remarks heading, the header's separator nor the closing line,
// or a line nobody reads.
bool FollowsTheLineAbove(const std::string& line) {
  if (line.empty()) return false;
  if (line[0] == '!') {
    const std::string text = ValueLineText(line.substr(1));
    return !text.empty() && text.rfind("Remarks", 0) != 0 && text.rfind("!!!!", 0) != 0 &&
           !IsClosingLine(line);
  }
  return line[0] != '$' && IsUnreadLine(line);
}

}  // namespace

// ---- alignment ----

std::vector<int> AlignSequences(int shortCount, int longCount,
                                const std::function<bool(int, int)>& matches, int preferredFirst) {
  const int s = std::max(shortCount, 0);
  const int l = std::max(longCount, s);
  const int unmapped = l - s;
  preferredFirst = std::clamp(preferredFirst, 0, l - unmapped);
  // A match outweighs any sum of distances, so distances only decide between equal matchings.
  const long long kMatch = 1000LL * (l + 1) * (l + 1);
  const auto penalty = [&](int j) -> long long {
    if (j < preferredFirst) return preferredFirst - j;
    if (j >= preferredFirst + unmapped) return j - (preferredFirst + unmapped) + 1;
    return 0;
  };
  constexpr long long kNone = LLONG_MIN / 4;
  const size_t width = static_cast<size_t>(l) + 1;
  std::vector<long long> best((static_cast<size_t>(s) + 1) * width, kNone);
  const auto at = [&](int i, int j) -> long long& {
    return best[static_cast<size_t>(i) * width + static_cast<size_t>(j)];
  };
  at(0, 0) = 0;
  for (int j = 1; j <= l; ++j) at(0, j) = at(0, j - 1) - penalty(j - 1);
  for (int i = 1; i <= s; ++i) {
    for (int j = i; j <= l; ++j) {
      long long value = at(i - 1, j - 1) + (matches(i - 1, j - 1) ? kMatch : 0);
      if (j - 1 >= i) value = std::max(value, at(i, j - 1) - penalty(j - 1));
      at(i, j) = value;
    }
  }
  std::vector<int> partner(static_cast<size_t>(s), -1);
  int i = s;
  int j = l;
  while (i > 0) {
    const long long paired = at(i - 1, j - 1) + (matches(i - 1, j - 1) ? kMatch : 0);
    if (at(i, j) == paired) {
      partner[static_cast<size_t>(i - 1)] = j - 1;
      --i;
    }
    --j;
  }
  return partner;
}

// ---- running the chain ----

void CScriptSync::Bind(CLumavertGUIDoc* document, CKeyRegistry* keys) {
  document_ = document;
  keys_ = keys;
  currentObject_ = nullptr;
  pairing_ = {};
}

int CScriptSync::Run(CScriptText& text, TextPos position) {
  if (position.line < 0 || position.column < 0) return 0;
  if (trackedPosition_.line < 0 || trackedPosition_.column < 0) trackedPosition_ = position;
  if (stage == kForced) {
    stage = 0;
  } else if (position.line == trackedPosition_.line) {
    return 0;
  }
  if (stage > 0) stage = 0;
  objectsChanged_ = false;
  if (text.edited != 0 && document_ != nullptr && keys_ != nullptr) {
    // Each stage decides whether the next one runs.
    (void)(StageOne(text, trackedPosition_.line, trackedPosition_.column) && StageTwo(text) &&
           StageThree() && StageFour() && StageFive(text) && StageSix());
    ReadBlockAboveAHeadLine(text, trackedPosition_.line);
  }
  trackedPosition_ = position;
  deletionHint_ = {};
  Reset();
  if (objectsChanged_) pairing_ = {};
  if (objectsChanged_ && onObjectsChanged) onObjectsChanged();
  objectsChanged_ = false;
  if (std::exchange(lastBlockOpened_, false)) MatchObjectsToBlocks(text);
  // The header now reaches over lines that were an object's block (its key line broken, so that
  // nothing reads it as one): the header keeps them as they stand, and the object goes, as Save
  // would remove it. Kept both ways, a rebuild of the text would show those lines twice.
  if (text.edited != 0 && document_ != nullptr && keys_ != nullptr) {
    // While a key line names no model, blocks and objects pair as PairBlocks tells wherever the
    // caret was (a block deleted from the header's side runs no block's chain), so that no
    // object keeps a block the view no longer shows.
    // Pairing the same text with the same objects again changes nothing: a move of the caret
    // that edited nothing since skips it (on a large block it is most of the move's time).
    if (!pairing_.Holds(text, *document_)) {
      const Pairing before = Pairing::Of(text, *document_);
      if (UnknownBlockCount(text) > 0) MatchObjectsToBlocks(text);
      HoldUnknownBlocks(text);
      const Pairing after = Pairing::Of(text, *document_);
      // Kept only where the pairing left everything as it was, so that skipping it is exact.
      pairing_ = after == before ? after : Pairing{};
    }
  }
  if (std::exchange(headerReplaced_, false) && text.edited != 0 && document_ != nullptr &&
      keys_ != nullptr && OnlyTheTrailerTypedOver(text) && !Overfull(text)) {
    const int blocks = static_cast<int>(CollectBlocks(text).size());
    const int objects = document_->GetObjects().GetCount();
    if (blocks != objects) {
      // Or it gave up lines that now read as a block (a QUIT line pasted above them cut
      // again): that block gets its object, which holds its lines from now on.
      MatchObjectsToBlocks(text);
    } else {
      // Or over lines that opened the first block (a remark whose heading below it was cut):
      // the first object gives them up, so that a rebuild shows them once, in the header.
      ReadBlockIfItDiffers(text, 0);
      if (objectsChanged_ && onObjectsChanged) onObjectsChanged();
      objectsChanged_ = false;
    }
    headerReplaced_ = false;
    trackedPosition_ = position;
  }
  return text.rewritten;
}

CScriptSync::Pairing CScriptSync::Pairing::Of(CScriptText& text, CLumavertGUIDoc& document) {
  Pairing pairing;
  pairing.known = true;
  pairing.lines = std::as_const(text).Lines();
  pairing.revision = document.GetRevision();
  const CObjectList& objects = document.GetObjects();
  for (int i = 0; i < objects.GetCount(); ++i) {
    const CMesh* object = objects.GetAt(i);
    pairing.objects.emplace_back(object, object->model.get());
  }
  return pairing;
}

bool CScriptSync::Pairing::Holds(CScriptText& text, CLumavertGUIDoc& document) const {
  if (!known || document.GetRevision() != revision || std::as_const(text).Lines() != lines)
    return false;
  const CObjectList& objects = document.GetObjects();
  if (static_cast<size_t>(objects.GetCount()) != this->objects.size()) return false;
  for (int i = 0; i < objects.GetCount(); ++i) {
    const CMesh* object = objects.GetAt(i);
    const auto& [mesh, model] = this->objects[static_cast<size_t>(i)];
    if (mesh != object || model != object->model.get()) return false;
  }
  return true;
}

void CScriptSync::RunForLine(CScriptText& text, int line) {
  const TextPos position{line, 0};
  SetTrackedPosition(position);
  Force();
  Run(text, position);
}

void CScriptSync::RunWholeText(CScriptText& text) {
  if (text.edited == 0 || document_ == nullptr || keys_ == nullptr || text.GetSize() == 0) return;
  CObjectList& objects = document_->GetObjects();
  // Blocks and objects in number first; a key line without model stops that (the run says so),
  // and the blocks are then read as far as they go.
  MatchObjectsToBlocks(text);
  // Each block that is not what its object writes is read into it (a value typed, a line cut
  // or pasted inside a block).
  for (size_t b = 0; !Overfull(text); ++b) {
    const std::vector<BlockKey> blocks = CollectBlocks(text);
    if (b >= blocks.size() || static_cast<int>(b) >= objects.GetCount()) break;
    const int keyLine = blocks[b].keyLine;
    int start = 0;
    int at = 0;
    int end = 0;
    keys_->GetLastKey(text, {keyLine, std::max(text.GetLineLength(keyLine) - 1, 0)}, start, at, end,
                      false);
    const int size = text.GetSize();
    const std::vector<std::string> shown(
        std::as_const(text).Lines().begin() + std::clamp(start, 0, size),
        std::as_const(text).Lines().begin() + std::clamp(end, 0, size));
    CMesh& object = *objects.GetAt(static_cast<int>(b));
    if (Matches(blocks[b], object) && shown == WriteBlockOf(object)) continue;
    RunForLine(text, keyLine);
  }
  RunHeaderAndTrailer(text);
  // Whatever the reading left as the objects do not write it, they write as the view shows it.
  HoldUnknownBlocks(text, true);
}

std::vector<CScriptSync::PairedBlock> CScriptSync::PairBlocks(const CScriptText& text) const {
  std::vector<UnknownKeyLine> unknown = FindUnknownKeyLines(text, *keys_);
  if (TypedOverTrailerStart(text, *keys_, unknown) >= 0) unknown.pop_back();
  std::vector<PairedBlock> all;
  for (const BlockKey& block : CollectBlocks(text)) all.push_back({block, false, nullptr});
  for (const UnknownKeyLine& line : unknown) {
    if (IsTrailerKeyLine(text.GetLine(line.line))) continue;
    all.push_back({{line.word, text.GetSubkey(line.line), line.line}, true, nullptr});
  }
  std::sort(all.begin(), all.end(), [](const PairedBlock& a, const PairedBlock& b) {
    return a.block.keyLine < b.block.keyLine;
  });
  // The pairing that matches most keys, then most blocks: a block whose key names no model may
  // be any object's (its key typed over), a block of a known key only an object of that key,
  // of its sub-key first.
  CObjectList& objects = document_->GetObjects();
  const size_t n = all.size();
  const size_t m = static_cast<size_t>(objects.GetCount());
  // Among pairings equally good by keys, a block whose key names no model goes to the object
  // whose value lines it shows (its own key typed over), not to whichever object its order
  // gives: each such pair weighs a little more, never as much as one key more.
  std::vector<std::vector<std::string>> ownPrompts(m);
  std::vector<std::vector<std::string>> shownPrompts(n);
  if (std::any_of(all.begin(), all.end(), [](const PairedBlock& b) { return b.unknown; })) {
    for (size_t o = 0; o < m; ++o) {
      CMesh& object = *objects.GetAt(static_cast<int>(o));
      if (object.model != nullptr) ownPrompts[o] = PromptsOf(WriteBlockOf(object, true));
    }
    for (size_t b = 0; b < n; ++b) {
      if (!all[b].unknown) continue;
      const int start = all[b].block.keyLine;
      const int end = std::max(PairedBlockEnd(text, all, b, false), start);
      std::vector<std::string> shown;
      for (int i = start; i < end; ++i) shown.push_back(text.GetLine(i));
      shownPrompts[b] = PromptsOf(shown);
    }
  }
  const int weight = static_cast<int>(n) + 1;
  const auto score = [&](size_t b, size_t o) {
    const CMesh& object = *objects.GetAt(static_cast<int>(o));
    if (object.model == nullptr) return 0;
    if (all[b].unknown) return weight + (shownPrompts[b] == ownPrompts[o] ? 1 : 0);
    // A block of the object's key whose sub-key no model reads is that object's kept as typed.
    if (Matches(all[b].block, object)) return 2 * weight;
    return object.model->GetKey() == all[b].block.key ? weight : 0;
  };
  std::vector<int> best((n + 1) * (m + 1), 0);
  const auto at = [&](size_t b, size_t o) -> int& { return best[b * (m + 1) + o]; };
  for (size_t b = n; b-- > 0;) {
    for (size_t o = m; o-- > 0;) {
      const int paired = score(b, o);
      at(b, o) = std::max({at(b + 1, o), at(b, o + 1), paired > 0 ? paired + at(b + 1, o + 1) : 0});
    }
  }
  for (size_t b = 0, o = 0; b < n && o < m;) {
    const int paired = score(b, o);
    if (paired > 0 && at(b, o) == paired + at(b + 1, o + 1)) {
      all[b].object = objects.GetAt(static_cast<int>(o));
      ++b;
      ++o;
    } else if (at(b, o) == at(b + 1, o)) {
      ++b;
    } else {
      ++o;
    }
  }
  // A full list leaves the blocks of known keys that pair with no object as typed.
  if (objects.GetCount() >= objects.maxObjects) {
    for (PairedBlock& block : all) {
      if (block.unknown || block.object != nullptr) continue;
      block.unknown = true;
      block.beyondLimit = true;
    }
  }
  return all;
}

bool CScriptSync::Overfull(const CScriptText& text) const {
  if (document_ == nullptr || keys_ == nullptr) return false;
  const CObjectList& objects = document_->GetObjects();
  return objects.GetCount() >= objects.maxObjects &&
         static_cast<int>(CollectBlocks(text).size()) > objects.GetCount();
}

std::vector<int> CScriptSync::KeyLinesBeyondTheLimit(const CScriptText& text) const {
  std::vector<int> lines;
  if (!Overfull(text)) return lines;
  for (const PairedBlock& block : PairBlocks(text)) {
    if (block.beyondLimit) lines.push_back(block.block.keyLine);
  }
  return lines;
}

std::string CScriptSync::DescribeBlocksBeyondTheLimit(const CScriptText& text) const {
  const std::vector<int> beyond = KeyLinesBeyondTheLimit(text);
  if (beyond.empty()) return {};
  const int from = text.FindBlockStart(beyond.front()) + 1;
  return FormatC(
      "line %d: the front end holds at most %d objects: %d block(s) from line %d on are "
      "kept as typed and saved as they stand",
      from, document_->GetObjects().maxObjects, static_cast<int>(beyond.size()), from);
}

int CScriptSync::PairedBlockEnd(const CScriptText& text, const std::vector<PairedBlock>& all,
                                size_t b, bool pairedOnly) const {
  for (size_t next = b + 1; next < all.size(); ++next) {
    if (!pairedOnly || all[next].object != nullptr)
      return text.FindBlockStart(all[next].block.keyLine);
  }
  // The last block ends where the trailer starts: behind every block of `all`, some of which
  // may be of known keys held as typed.
  const TextPos below{all.back().block.keyLine + 1, kKeyColumn};
  const TextPos quit = keys_->FindNthKeyForward(text, 1, &below, nullptr);
  if (quit.line >= 0) return text.FindBlockStart(quit.line);
  const int trailer = TypedOverTrailerStart(text, *keys_, FindUnknownKeyLines(text, *keys_));
  return trailer >= 0 ? trailer : text.GetSize();
}

bool CScriptSync::FindBlockOf(const CScriptText& text, const CMesh* object, int& start,
                              int& keyLine, int& end, int* heldEnd) const {
  if (document_ == nullptr || keys_ == nullptr) return false;
  const CObjectList& objects = document_->GetObjects();
  const int index = objects.IndexOf(object);
  if (index >= objects.GetCount()) return false;
  if (FindUnknownKeyLines(text, *keys_).empty() && !Overfull(text)) {
    const bool found = keys_->FindKeyLine(text, index, start, keyLine, end, 0, 1);
    if (heldEnd != nullptr) *heldEnd = end;
    return found;
  }
  const std::vector<PairedBlock> all = PairBlocks(text);
  for (size_t b = 0; b < all.size(); ++b) {
    if (all[b].object != object) continue;
    keyLine = all[b].block.keyLine;
    start = text.FindBlockStart(keyLine);
    end = PairedBlockEnd(text, all, b, false);
    if (heldEnd != nullptr) *heldEnd = std::max(PairedBlockEnd(text, all, b, true), end);
    return end > start;
  }
  return false;
}

bool CScriptSync::PairObjectsWithBlocks(CScriptText& text) {
  CObjectList& objects = document_->GetObjects();
  std::vector<PairedBlock> all = PairBlocks(text);
  std::vector<CMesh*> gone;
  for (int o = 0; o < objects.GetCount(); ++o) {
    CMesh* object = objects.GetAt(o);
    if (std::none_of(all.begin(), all.end(),
                     [object](const PairedBlock& b) { return b.object == object; })) {
      gone.push_back(object);
    }
  }
  const bool anyNew = std::any_of(all.begin(), all.end(), [](const PairedBlock& b) {
    return !b.unknown && b.object == nullptr;
  });
  if (gone.empty() && !anyNew) return false;
  document_->currentObject = nullptr;
  DeleteObjects(objects, gone);
  if (!gone.empty()) objects.ArrangeObjects();
  objectsChanged_ = true;
  currentObject_ = nullptr;
  // New objects from the last block up, so that the lines of the blocks above stay where they
  // are while a block below is rewritten.
  for (size_t b = all.size(); b-- > 0;) {
    if (all[b].unknown || all[b].object != nullptr) continue;
    CMesh* previous = nullptr;
    for (size_t above = b; above-- > 0;) {
      if (all[above].object != nullptr) {
        previous = all[above].object;
        break;
      }
    }
    const BlockKey& block = all[b].block;
    const int start = text.FindBlockStart(block.keyLine);
    const int end = PairedBlockEnd(text, all, b, false);
    bool unknownSubkey = false;
    CModel3D* model = ModelOfBlock(block.key, block.subkey, unknownSubkey);
    if (model == nullptr) continue;
    CMesh* object = InsertObjectOf(*model, previous);
    if (object == nullptr) continue;
    LogMessage(kLogInfo, "Inserting " + object->objectName + " (" + block.key + " " + block.subkey +
                             ") while a key line names no model");
    all[b].object = object;
    if (unknownSubkey) {
      KeepBlockAsTyped(text, *object, start, end);
    } else if (ReadBlock(text, *object, start, end)) {
      ReplaceLines(text, start, end, WriteBlockOf(*object));
      text.rewritten = 1;
    }
  }
  return true;
}

void CScriptSync::HoldUnknownBlocks(CScriptText& text, bool everyBlock) {
  const std::vector<PairedBlock> all = PairBlocks(text);
  if (!everyBlock &&
      std::none_of(all.begin(), all.end(), [](const PairedBlock& b) { return b.unknown; })) {
    return;
  }
  CObjectList& objects = document_->GetObjects();
  // Which object each block is, is told only when every object and every block of a known key
  // pairs: the blocks of no model left over are lines the block above holds as they stand.
  int paired = 0;
  for (const PairedBlock& block : all) {
    if (block.object != nullptr) {
      ++paired;
    } else if (!block.unknown) {
      return;
    }
  }
  if (paired != objects.GetCount()) return;
  // The limit is told once for the blocks held beyond it, and again once none is left.
  if (std::any_of(all.begin(), all.end(), [](const PairedBlock& b) { return b.beyondLimit; })) {
    document_->GetCommandFile().TellTheLimitOnce(objects);
  } else {
    document_->GetCommandFile().limitTold = false;
  }
  bool changed = false;
  // Lines in front of the first object block: the header's tail holds them as they stand. With
  // no object block at all (every object's key line cut, a block of no model pasted back), it
  // holds them up to the trailer.
  const auto first = std::find_if(all.begin(), all.end(),
                                  [](const PairedBlock& b) { return b.object != nullptr; });
  if (first != all.begin()) {
    CCommandFileModel& commandFile = document_->GetCommandFile();
    const std::vector<std::string> tail = commandFile.headerTail;
    commandFile.CollectHeaderRemarks(text, first != all.end()
                                               ? text.FindBlockStart(first->block.keyLine)
                                               : PairedBlockEnd(text, all, all.size() - 1, true));
    changed = commandFile.headerTail != tail;
  }
  // A block of no model and the lines behind a block up to the next object's: its object
  // writes them as they stand.
  for (size_t b = 0; b < all.size(); ++b) {
    CMesh* object = all[b].object;
    if (object == nullptr || object->model == nullptr) continue;
    // While a key line names no model no block is read by its key's match (ReadBlocksThatDiffer
    // waits for the key to be mended): every object writes its block as the view shows it.
    const int start = text.FindBlockStart(all[b].block.keyLine);
    const int end = std::max(PairedBlockEnd(text, all, b, true), start);
    const std::vector<std::string> shown(std::as_const(text).Lines().begin() + start,
                                         std::as_const(text).Lines().begin() + end);
    if (shown == WriteBlockOf(*object)) continue;
    object->model->ShowBlockAsTyped(shown);
    changed = true;
  }
  if (changed && onObjectsChanged) onObjectsChanged();
}

void CScriptSync::MatchObjectsToBlocks(CScriptText& text) {
  if (text.edited == 0 || document_ == nullptr || keys_ == nullptr || text.GetSize() == 0) return;
  CObjectList& objects = document_->GetObjects();
  // While a key line names no model, blocks and objects pair as PairBlocks tells.
  if (UnknownBlockCount(text) > 0) {
    objectsChanged_ = false;
    PairObjectsWithBlocks(text);
    if (objectsChanged_ && onObjectsChanged) onObjectsChanged();
    objectsChanged_ = false;
    return;
  }
  // The QUIT line cut (one pasted higher up and cut again): the last block stands open, and
  // CollectBlocks, taking the last key line for QUIT, leaves it out. The run on it puts the
  // trailer back behind it, as Save writes it, and gives the block its object.
  int lastKeyLine = -1;
  for (int i = text.GetSize() - 1; i >= 0 && lastKeyLine < 0; --i) {
    if (keys_->MatchKeyAt(text, i, kKeyColumn) >= 0) lastKeyLine = i;
  }
  if (lastKeyLine >= 0 && !IsTrailerKeyLine(text.GetLine(lastKeyLine))) {
    RunForLine(text, lastKeyLine);
  }
  // A run on a block inserts or removes the objects that differ.
  for (int pass = 0; pass < 3; ++pass) {
    const std::vector<BlockKey> blocks = CollectBlocks(text);
    const int count = objects.GetCount();
    if (static_cast<int>(blocks.size()) == count) break;
    if (blocks.empty()) {
      // Every object block was cut: no line is left to run the chain on.
      objectIndex_ = -1;
      objectsChanged_ = false;
      RemoveObjectsWithoutBlock(text, blocks);
      if (objectsChanged_ && onObjectsChanged) onObjectsChanged();
      objectsChanged_ = false;
      break;
    }
    RunForLine(text, blocks.front().keyLine);
    if (objects.GetCount() == count) break;
  }
}

void CScriptSync::ReadBlocksThatDifferNow(CScriptText& text) {
  if (text.edited == 0 || document_ == nullptr || keys_ == nullptr) return;
  CObjectList& objects = document_->GetObjects();
  // Blocks are matched to objects by their keys: a key that names no model leaves that to the
  // run that reports it.
  if (!FindUnknownKeyLines(text, *keys_).empty() || Overfull(text)) return;
  // Every key line cut leaves the objects without a block, and no run of the chain on a block
  // removes them: their remarks would come back beside the lines that now show them. A cut
  // that ends in the header (a QUIT line pasted there cut again, so that the blocks behind it
  // are read again) runs the chain on no block: a block without an object would be lost at the
  // next rebuild of the text.
  const int blockCount = static_cast<int>(CollectBlocks(text).size());
  if ((blockCount == 0 && objects.GetCount() > 0) || blockCount > objects.GetCount())
    MatchObjectsToBlocks(text);
  if (static_cast<int>(CollectBlocks(text).size()) != objects.GetCount()) return;
  std::vector<std::vector<std::string>> before;
  for (int i = 0; i < objects.GetCount(); ++i) before.push_back(WriteBlockOf(*objects.GetAt(i)));
  ReadBlocksThatDiffer(text);
  // A block whose key is not its object's (a block pasted where one of another key stood, its
  // object swapped to that key before) is run as leaving it would run it: its object takes the
  // block's key, and its remarks and values, which a rebuild of the text would drop otherwise.
  for (size_t b = 0;; ++b) {
    const std::vector<BlockKey> blocks = CollectBlocks(text);
    if (b >= blocks.size() || static_cast<int>(b) >= objects.GetCount()) break;
    const CMesh& object = *objects.GetAt(static_cast<int>(b));
    if (object.model == nullptr || object.model->GetKey() == blocks[b].key) continue;
    RunForLine(text, blocks[b].keyLine);
    if (static_cast<int>(CollectBlocks(text).size()) != objects.GetCount()) break;
  }
  bool changed = false;
  for (int i = 0; i < objects.GetCount(); ++i) {
    changed = changed || WriteBlockOf(*objects.GetAt(i)) != before[static_cast<size_t>(i)];
  }
  if (changed && onObjectsChanged) onObjectsChanged();
}

void CScriptSync::RunHeaderAndTrailer(CScriptText& text, TextPos* caret) {
  if (text.edited == 0 || document_ == nullptr || keys_ == nullptr || text.GetSize() == 0) return;
  const int size = text.GetSize();
  RunForLine(text, 0);
  if (caret != nullptr && caret->line > 0)
    caret->line = std::max(caret->line + text.GetSize() - size, 0);
  RunForLine(text, text.GetSize() - 1);
  if (caret != nullptr) caret->line = std::min(caret->line, text.GetSize() - 1);
}

void CScriptSync::Reset() {
  stage = 0;
  for (CStringTable& table : tables_) table.SetSize(0, 0);
}

bool CScriptSync::StageOne(CScriptText& text, int line, int /*column*/) {
  if (stage >= 1) return true;
  if (stage < 0) return false;
  LayOutSlippedKeyLine(text, line);
  LayOutUnknownKeyLine(text, line);
  const std::vector<UnknownKeyLine> unknown = FindUnknownKeyLines(text, *keys_);
  ReportUnknownKeyLines(text, unknown);
  const int trailerStart = TypedOverTrailerStart(text, *keys_, unknown);
  const bool trailerTypedOver = trailerStart >= 0;
  CCommandFileModel& commandFile = document_->GetCommandFile();
  // The QUIT line typed over is written as it stands (Save's question names it), and the
  // trailer's other lines (a word typed on its $-line) as the text shows them.
  // So is one with words typed behind its key.
  const std::string& quitLine =
      text.GetLine(keys_->FindNthKeyBackward(text, 1, nullptr, nullptr).line);
  commandFile.typedQuitLine =
      trailerTypedOver ? text.GetLine(unknown.back().line)
      : IsTrailerKeyLine(quitLine) && HoldsTextTypedIntoTheQuitLine(quitLine) ? quitLine
                                                                              : std::string();
  if (trailerTypedOver) {
    CScriptText mended;
    mended.Lines() = std::as_const(text).Lines();
    mended.Lines()[static_cast<size_t>(unknown.back().line)] =
        FormatC("%24.24s: %-48.48s#", kTrailerHeading, "QUIT");
    CScriptText before;
    commandFile.WriteTrailer(document_->GetObjects(), &before);
    commandFile.CollectDollarLines(document_->GetObjects(), mended, trailerStart);
    CScriptText after;
    commandFile.WriteTrailer(document_->GetObjects(), &after);
    if (after.Lines() != before.Lines()) objectsChanged_ = true;
    // The view shows the trailer as the file holds it (a $-line given back), as it does for a
    // QUIT line that reads.
    if (!std::equal(std::as_const(text).Lines().begin() + trailerStart,
                    std::as_const(text).Lines().end(), after.Lines().begin(),
                    after.Lines().end())) {
      ReplaceLines(text, trailerStart, text.GetSize(), after.Lines());
      text.rewritten = 1;
    }
  }
  const TextPos last{line, text.GetLineLength(line) - 1};
  key_ = keys_->GetLastKey(text, last, blockStart_, keyLine_, blockEnd_, !trailerTypedOver);
  if (!key_.empty() && key_[0] == '!') {
    if (trailerTypedOver) {
      // The trailer is there, its QUIT line typed over: the block is an ordinary object block,
      // which that line ends (below).
      key_.erase(0, 1);
    } else if (const int quit = BrokenQuitLineBelow(text, keyLine_); quit >= 0) {
      // The QUIT line is there, its ':' deleted or moved: it is laid out anew, as a blank
      // deleted in its heading is, and closes the block; a second trailer behind it would
      // leave the file with two QUIT lines.
      text.Lines()[static_cast<size_t>(quit)] =
          FormatC("%24.24s: %-48.48s#", kTrailerHeading, "QUIT");
      text.rewritten = 1;
      key_ = keys_->GetLastKey(text, last, blockStart_, keyLine_, blockEnd_);
      if (!key_.empty() && key_[0] == '!') return false;
    } else {
      // The last block is not closed by QUIT: the trailer goes after it, and the block is then
      // an ordinary object block.
      AppendTrailer(text);
      key_ = keys_->GetLastKey(text, last, blockStart_, keyLine_, blockEnd_);
      if (!key_.empty() && key_[0] == '!') return false;
      // The line left stood below that block's last value line (a closing line, a remark): it
      // now stands in the trailer's head, which takes it (below), and the block above, no
      // longer the trailer's, is given its object once this run is done.
      if (key_ == "QUIT") lastBlockOpened_ = true;
    }
  }
  // A key line whose key names no model still bounds its block: the block keeps its text and
  // its object, and the processed block ends in front of it.
  unknownKeyLines_ = static_cast<int>(unknown.size());
  trailerTypedOver_ = trailerTypedOver;
  int unknownBefore = 0;
  for (const UnknownKeyLine& unknownLine : unknown) {
    const int u = unknownLine.line;
    if (u <= keyLine_ || u < blockStart_) {
      ++unknownBefore;
      continue;
    }
    // Below the QUIT line every line is the trailer's, a key line of no model pasted there too:
    // the trailer is taken up to the text's end, as it is written.
    if (key_ == "QUIT") break;
    const int start = text.FindBlockStart(u);
    if (start >= blockEnd_) break;
    blockEnd_ = start;
    // The caret left a line of that block: it stays as typed, and its object shows it so.
    if (line >= blockEnd_) {
      KeepUnknownKeyBlock(text, unknownLine.line, unknownBefore);
      return false;
    }
    break;
  }
  if (key_ == "QUIT") {
    // A QUIT line pasted into the last object block (value lines follow it) leaves that
    // block's lines below it, which the trailer then holds as lines after QUIT: the block above
    // it gives them up, so that a rebuild of the text does not show them twice.
    const bool pastedQuit = std::any_of(
        std::as_const(text).Lines().begin() + std::clamp(keyLine_ + 1, 0, text.GetSize()),
        std::as_const(text).Lines().end(), [](const std::string& below) {
          return below.size() > kKeyColumn && below[kKeyColumn - 1] == ':' && below[0] != '!' &&
                 below[0] != '$';
        });
    ReplaceTrailer(text, blockStart_, blockEnd_);
    int above = -1;
    if (pastedQuit) keys_->CountKeyLinesBefore(text, std::max(blockStart_ - 1, 0), &above);
    if (above >= 0) ReadBlockIfItDiffers(text, above);
    return false;
  }
  if (key_ == "YYYY") {
    // A key line that names no model below the header still opens an object's block (its key
    // typed over): the header ends in front of it, though no registered key line follows.
    const auto unknownBlock = std::find_if(unknown.begin(), unknown.end(), [&](const auto& u) {
      return !IsTrailerKeyLine(text.GetLine(u.line));
    });
    if (unknownBlock != unknown.end() &&
        keys_->FindNthKeyForward(text, 1, nullptr, nullptr).line < 0) {
      ReplaceHeader(text, 0, text.FindBlockStart(unknownBlock->line));
      // The QUIT line cut as well: the trailer comes back behind the blocks, as Save writes it.
      if (!trailerTypedOver) AppendTrailer(text);
      return false;
    }
    if (trailerTypedOver && keys_->FindNthKeyForward(text, 1, nullptr, nullptr).line < 0) {
      // Every block was cut and the QUIT line typed over: the header reaches up to the
      // trailer, which stands as it is.
      ReplaceHeader(text, 0, std::min(trailerStart, text.GetSize()));
      return false;
    }
    if (keys_->FindNthKeyForward(text, 1, nullptr, nullptr).line < 0) {
      // Every block and the trailer were cut: the whole text is the header, its last line too,
      // and the trailer comes back below it, as Save writes it.
      ReplaceHeader(text, 0, text.GetSize());
      AppendTrailer(text);
      return false;
    }
    ReplaceHeader(text, blockStart_, blockEnd_);
    return false;
  }
  objectIndex_ = -1;
  lastKeyIndex_ = keys_->CountKeyLinesBefore(text, line, &objectIndex_);
  // With the QUIT line typed over, the last registered key's block is an object block too.
  if (objectIndex_ < 0 && trailerTypedOver && keyLine_ >= 0) objectIndex_ = lastKeyIndex_;
  if (objectIndex_ < 0) return false;
  objectIndex_ += unknownBefore;
  lastKeyIndex_ += unknownKeyLines_;
  stage = 1;
  return true;
}

int CScriptSync::BrokenQuitLineBelow(const CScriptText& text, int keyLine) const {
  for (int i = std::max(keyLine + 1, 0); i < text.GetSize(); ++i) {
    if (keys_->MatchKeyAt(text, i, kKeyColumn) >= 0) return -1;
    if (IsQuitLineToLayOutAnew(text, i)) return i;
  }
  return -1;
}

void CScriptSync::KeepUnknownKeyBlock(CScriptText& text, int keyLine, int unknownBefore) {
  CObjectList& objects = document_->GetObjects();
  // Blocks and objects still pair by their order when they agree in number: the object whose
  // block this was takes the block's values, remarks and typed lines, so that Save, another
  // view's change or a rebuild of the text keeps them. A QUIT line typed over bounds the
  // trailer, no object's block.
  if (IsTrailerKeyLine(text.GetLine(keyLine))) return;
  const std::vector<BlockKey> blocks = CollectBlocks(text);
  if (static_cast<int>(blocks.size()) + unknownKeyLines_ != objects.GetCount()) return;
  const int index =
      unknownBefore +
      static_cast<int>(std::count_if(blocks.begin(), blocks.end(),
                                     [keyLine](const BlockKey& b) { return b.keyLine < keyLine; }));
  CMesh* object = objects.GetAt(index);
  if (object == nullptr || object->model == nullptr) return;
  const int size = text.GetSize();
  const int start = text.FindBlockStart(keyLine);
  int end = size;
  for (int i = keyLine + 1; i < size; ++i) {
    if (keys_->MatchKeyAt(text, i, kKeyColumn) < 0 && BlockWordOf(text, i).empty()) continue;
    end = text.FindBlockStart(i);
    break;
  }
  // The block is read with the object's own key line in place of the one typed over, which
  // Save's question names and which is not written.
  const std::vector<std::string> own = WriteBlockOf(*object, true);
  // Its first line that is no remark, $-line or line kept where nobody reads it (a word typed
  // on the $-line above the key line).
  const auto ownKey = std::find_if(own.begin(), own.end(), [](const std::string& line) {
    return !line.empty() && line[0] != '!' && line[0] != '$' && !IsUnreadLine(line);
  });
  if (start < 0 || end <= start || ownKey == own.end()) return;
  CScriptText patched;
  patched.Lines() = std::as_const(text).Lines();
  patched.Lines()[static_cast<size_t>(keyLine)] = *ownKey;
  const std::vector<std::string> before = WriteBlockOf(*object);
  ReadBlock(patched, *object, start, end);
  // Lines the reading laid out in the fixed columns show so; the key line stays as typed.
  for (int i = start; i < end; ++i) {
    if (i == keyLine || patched.GetLine(i) == text.GetLine(i)) continue;
    text.Lines()[static_cast<size_t>(i)] = patched.GetLine(i);
    text.rewritten = 1;
  }
  // The file holds the block as the view shows it, its key line as typed (Save's question
  // names that line), until the key is mended.
  object->model->ShowBlockAsTyped(std::vector<std::string>(
      std::as_const(text).Lines().begin() + start, std::as_const(text).Lines().begin() + end));
  if (WriteBlockOf(*object) != before) objectsChanged_ = true;
}

bool CScriptSync::OnlyTheTrailerTypedOver(const CScriptText& text) {
  const std::vector<UnknownKeyLine> unknown = FindUnknownKeyLines(text, *keys_);
  return unknown.empty() ||
         (unknown.size() == 1 && TypedOverTrailerStart(text, *keys_, unknown) >= 0);
}

int CScriptSync::UnknownBlockCount(const CScriptText& text) {
  const std::vector<UnknownKeyLine> unknown = FindUnknownKeyLines(text, *keys_);
  return static_cast<int>(std::count_if(
             unknown.begin(), unknown.end(),
             [&](const UnknownKeyLine& u) { return !IsTrailerKeyLine(text.GetLine(u.line)); })) +
         (Overfull(text) ? 1 : 0);
}

std::vector<UnknownKeyLine> FindUnknownKeyLines(const CScriptText& text, CKeyRegistry& keys) {
  std::vector<UnknownKeyLine> lines;
  for (int i = 0; i < text.GetSize(); ++i) {
    std::string word = BlockWordOf(text, i);
    if (word.empty() || keys.MatchKeyAt(text, i, kKeyColumn) >= 0) continue;
    // A value line whose value is a word of capitals (a file name) pasted right below a
    // $-line reads like a key line an engine wrote; under a models' value prompt it is a value
    // line of the block above (kept as typed there when that block does not read it).
    const std::string& line = text.GetLine(i);
    if (line.find(kUnitsField, kKeyColumn) == std::string::npos && !IsTrailerKeyLine(line) &&
        keys.IsValueHeading(line.substr(0, kKeyColumn - 1))) {
      continue;
    }
    lines.push_back({i, std::move(word)});
  }
  return lines;
}

int TypedOverTrailerStart(const CScriptText& text, CKeyRegistry& keys,
                          const std::vector<UnknownKeyLine>& unknown) {
  if (unknown.empty()) return -1;
  const int line = unknown.back().line;
  if (!IsTrailerKeyLine(text.GetLine(line))) return -1;
  const TextPos below{line + 1, kKeyColumn};
  if (keys.FindNthKeyForward(text, 1, &below, nullptr).line >= 0) return -1;
  return text.FindBlockStart(line);
}

namespace {
// `line` with its ':' moved back into column 25 from one column off: the words in front of it
// right-justified in columns 1 to 24, the rest as it stands; none when the ':' stands in column 25
// or is not one column off, or those words do not fit.
std::optional<std::string> ValueMarkPutBack(const std::string& line) {
  const int column = ValueMarkOneColumnOff(line);
  if (column == 0) return std::nullopt;
  const size_t colon = static_cast<size_t>(column - 1);
  const std::string heading(TrimSpaces(std::string_view(line).substr(0, colon)));
  if (static_cast<int>(heading.size()) > kPromptWidth) return std::nullopt;
  return FormatC("%24s", heading.c_str()) + line.substr(colon);
}
}  // namespace

void CScriptSync::LayOutSlippedKeyLine(CScriptText& text, int line) {
  if (line < 0 || line >= text.GetSize()) return;
  const std::optional<std::string> putBack = ValueMarkPutBack(text.GetLine(line));
  if (!putBack) return;
  const std::string typed = text.GetLine(line);
  std::string& shown = text.Lines()[static_cast<size_t>(line)];
  shown = *putBack;
  // The QUIT line is laid out anew under its own heading (BrokenQuitLineBelow).
  if (keys_->MatchKeyAt(text, line, kKeyColumn) < 0 || keys_->GetCurrentKey() == "QUIT") {
    shown = typed;
    return;
  }
  shown = LayOutKeyLine(*putBack);
  text.rewritten = 1;
}

void CScriptSync::LayOutUnknownKeyLine(CScriptText& text, int line) {
  if (line < 0 || line >= text.GetSize() || BlockWordOf(text, line).empty() ||
      keys_->MatchKeyAt(text, line, kKeyColumn) >= 0) {
    return;
  }
  std::string laidOut = LayOutKeyLine(text.GetLine(line));
  if (laidOut == text.GetLine(line)) return;
  text.Lines()[static_cast<size_t>(line)] = std::move(laidOut);
  text.rewritten = 1;
}

void CScriptSync::ReportUnknownKeyLines(const CScriptText& text,
                                        const std::vector<UnknownKeyLine>& lines) {
  // Each line is reported once while it stands, not at every move of the caret. Lines are told
  // apart by their text, counted: a pasted copy of a reported line is a line of its own.
  std::vector<std::string> previous = std::move(reported_);
  reported_.clear();
  for (const UnknownKeyLine& unknown : lines) {
    const std::string& line = text.GetLine(unknown.line);
    reported_.push_back(line);
    if (const auto seen = std::find(previous.begin(), previous.end(), line);
        seen != previous.end()) {
      previous.erase(seen);
      continue;
    }
    LogMessage(kLogError, "no model for the block of key " + unknown.word + " in line " +
                              std::to_string(unknown.line + 1));
  }
}

void CScriptSync::ReplaceTrailer(CScriptText& text, int first, int last) {
  CObjectList& objects = document_->GetObjects();
  CCommandFileModel& commandFile = document_->GetCommandFile();
  CScriptText before;
  commandFile.WriteTrailer(objects, &before);
  commandFile.CollectDollarLines(objects, text, first);
  CScriptText trailer;
  commandFile.WriteTrailer(objects, &trailer);
  if (trailer.Lines() != before.Lines()) objectsChanged_ = true;
  ReplaceLines(text, first, last + 1, trailer.Lines());
  text.rewritten = 1;
}

void CScriptSync::AppendTrailer(CScriptText& text) {
  // The text holds no QUIT line: the trailer's own typed lines and remarks were cut with it, or
  // stand above as the header's or a block's lines. Written anew, the trailer brings none back,
  // so that no line the view shows is shown twice.
  CCommandFileModel& commandFile = document_->GetCommandFile();
  if (!commandFile.trailerLines.empty() || !commandFile.linesAfterQuit.empty() ||
      !commandFile.typedQuitLine.empty()) {
    commandFile.trailerLines.clear();
    commandFile.linesAfterQuit.clear();
    commandFile.typedQuitLine.clear();
    objectsChanged_ = true;
  }
  CScriptText trailer;
  commandFile.WriteTrailer(document_->GetObjects(), &trailer);
  for (std::string& line : trailer.Lines()) text.Add(std::move(line));
  text.rewritten = 1;
}

void CScriptSync::ReplaceHeader(CScriptText& text, int first, int end) {
  CCommandFileModel& commandFile = document_->GetCommandFile();
  // The header is regenerated; only its remarks are the user's.
  const std::vector<std::string> remarks = commandFile.headerRemarks;
  const std::vector<std::string> typedLines = commandFile.headerLines;
  const std::vector<std::string> tail = commandFile.headerTail;
  commandFile.CollectHeaderRemarks(text, end);
  if (commandFile.headerRemarks != remarks || commandFile.headerLines != typedLines ||
      commandFile.headerTail != tail) {
    objectsChanged_ = true;
  }
  CScriptText header;
  commandFile.WriteHeader(&header);
  ReplaceLines(text, first, end, header.Lines());
  text.rewritten = 1;
  headerReplaced_ = true;
}

// ---- stage two: objects and blocks ----

std::vector<CScriptSync::BlockKey> CScriptSync::CollectBlocks(const CScriptText& text) const {
  std::vector<BlockKey> blocks;
  for (int i = 0; i < text.GetSize(); ++i) {
    if (keys_->MatchKeyAt(text, i, kKeyColumn) < 0) continue;
    blocks.push_back({keys_->GetCurrentKey(), text.GetSubkey(i), i});
  }
  // The last key line closes the object blocks (the QUIT line). A QUIT line whose key was typed
  // over closes them itself: every key line found then opens an object's block.
  if (!blocks.empty() && TypedOverTrailerStart(text, *keys_, FindUnknownKeyLines(text, *keys_)) < 0)
    blocks.pop_back();
  return blocks;
}

bool CScriptSync::Matches(const BlockKey& block, const CMesh& object) const {
  if (object.model == nullptr || object.model->GetKey() != block.key) return false;
  const std::string subkey = object.model->GetSubKey();
  return subkey.size() <= 1 || subkey == block.subkey;
}

int CScriptSync::BlocksBeforeHint(const CScriptText& text) {
  int count = 0;
  for (int i = 0; i <= deletionHint_.line && i < text.GetSize(); ++i) {
    const int at = keys_->MatchKeyAt(text, i, kKeyColumn);
    if (at < 0) continue;
    // On the line where the text closed up, only a key wholly in front of the cut was there
    // before it.
    if (i == deletionHint_.line &&
        at + static_cast<int>(keys_->GetCurrentKey().size()) > deletionHint_.column) {
      break;
    }
    ++count;
  }
  return count;
}

bool CScriptSync::StageTwo(CScriptText& text) {
  if (stage >= 2) return true;
  if (stage < 1) return false;
  CObjectList& objects = document_->GetObjects();
  currentObject_ = nullptr;
  if (objectIndex_ >= 0 && objectIndex_ < objects.GetCount()) {
    currentObject_ = objects.GetAt(objectIndex_);
    stage = 2;
  }
  const int count = objects.GetCount();
  if (lastKeyIndex_ == count) {
    if (currentObject_ == nullptr || currentObject_->model == nullptr) return false;
    const std::string subkey = text.GetSubkey(keyLine_);
    if (Matches({key_, subkey, keyLine_}, *currentObject_)) return true;
    // Blocks cut and pasted elsewhere keep every key: their objects follow them. Only a key
    // typed over, which no other block gives back, swaps the object's model.
    if (UnknownBlockKeyLines() == 0 && FollowMovedBlocks(text, CollectBlocks(text))) return false;
    return ChangeModel(text, subkey);
  }
  if (UnknownBlockKeyLines() == 0 && Overfull(text)) return StageTwoWhileOverfull(text);
  if (UnknownBlockKeyLines() > 0) {
    // A block of a known key that no object pairs with gets one, and an object that no block
    // pairs with goes; a block whose key names no model pairs with the object left in its place
    // (its key typed over), else its lines stay as typed in the block above (HoldUnknownBlocks).
    if (PairObjectsWithBlocks(text)) {
      stage = 0;
      return false;
    }
    // The processed block still pairs with its object when their keys agree: it is read, so
    // that its remarks and values are the object's and a rebuild of the text keeps them.
    if (currentObject_ != nullptr && currentObject_->model != nullptr &&
        Matches({key_, text.GetSubkey(keyLine_), keyLine_}, *currentObject_)) {
      return true;
    }
    stage = 1;
    return false;
  }
  const std::vector<BlockKey> blocks = CollectBlocks(text);
  if (lastKeyIndex_ > count) {
    LogMessage(kLogInfo, MeshCount(lastKeyIndex_ - count) + " must be inserted.");
    InsertObjectsForNewBlocks(text, blocks);
    stage = 0;
    return false;
  }
  LogMessage(kLogInfo, "StageTwo: " + MeshCount(count - lastKeyIndex_) + " must be deleted.");
  RemoveObjectsWithoutBlock(text, blocks);
  stage = 1;
  return false;
}

bool CScriptSync::StageTwoWhileOverfull(CScriptText& text) {
  currentObject_ = nullptr;
  for (const PairedBlock& paired : PairBlocks(text)) {
    if (paired.block.keyLine != keyLine_) continue;
    currentObject_ = paired.object;
    break;
  }
  if (currentObject_ == nullptr || currentObject_->model == nullptr ||
      !Matches({key_, text.GetSubkey(keyLine_), keyLine_}, *currentObject_)) {
    // A block no object is left for, or a key typed over: HoldUnknownBlocks keeps it as typed.
    currentObject_ = nullptr;
    stage = 0;
    return false;
  }
  objectIndex_ = document_->GetObjects().IndexOf(currentObject_);
  stage = 2;
  return true;
}

bool CScriptSync::ChangeModel(CScriptText& text, const std::string& subkey) {
  CModel3D* model = document_->GetLibrary().FindModelForKey(key_, subkey);
  if (model == nullptr) {
    LogMessage(kLogError, "StageTwo pmodel==NULL (key=" + key_ + " subkey=" + subkey + ")");
    // The object keeps its values until the key is mended, but the block's remarks and the
    // lines nobody reads are the text's, so that Save and a rebuild of the text keep them.
    if (currentObject_ != nullptr && currentObject_->model != nullptr) {
      KeepBlockAsTyped(text, *currentObject_, blockStart_, blockEnd_);
      objectsChanged_ = true;
    }
    stage = 1;
    return false;
  }
  // A key typed over leaves the object's own lines below it: the block then shows the new
  // model's defaults. Any other block (one pasted where another was cut) is the new model's
  // block, and its values are read as the text shows them: its prompts may be the object's
  // (SAVE and READ both ask for a file name), but a remark, a typed line or a value the object
  // does not write tells a pasted block, whose lines are the user's.
  const bool typedOver =
      LinesBesideTheKey(WriteBlockOf(*currentObject_, true)) ==
      LinesBesideTheKey(std::vector<std::string>(
          std::as_const(text).Lines().begin() + std::clamp(blockStart_, 0, text.GetSize()),
          std::as_const(text).Lines().begin() + std::clamp(blockEnd_, 0, text.GetSize())));
  LogMessage(kLogInfo,
             "StageTwo change mesh " + currentObject_->objectName + " to " + model->GetName());
  const CModel3D before = *currentObject_->model;
  *currentObject_->model = *model;
  // The block's remarks and the lines kept in it are the user's, whichever model reads it.
  currentObject_->model->TakeRemarksOf(before);
  currentObject_->model->wavelength = document_->wavelengthMm;
  RebuildMesh(*currentObject_);
  if (typedOver || ReadBlock(text, *currentObject_, blockStart_, blockEnd_)) {
    RewriteBlock(text, -1);
  }
  objectsChanged_ = true;
  stage = 1;
  return false;
}

CModel3D* CScriptSync::ModelOfBlock(const std::string& key, const std::string& subkey,
                                    bool& unknownSubkey) {
  CModel3D* model = document_->GetLibrary().FindModelForKey(key, subkey);
  // A sub-key no model reads (typed over, or a line pasted between it and the key line): the
  // block is the user's text all the same. It gets an object of its key, which keeps its own
  // values while the block stays as typed, marked where its sub-key should stand.
  unknownSubkey = model == nullptr;
  if (unknownSubkey) model = AnyModelOfKey(key);
  return model;
}

CMesh* CScriptSync::InsertObjectOf(CModel3D& model, CMesh* previous) {
  model.wavelength = document_->wavelengthMm;
  CObjectList& objects = document_->GetObjects();
  if (objects.GetCount() >= objects.maxObjects) {
    // The block stays as typed in the block above (HoldUnknownBlocks); the limit is told once.
    document_->GetCommandFile().TellTheLimitOnce(objects);
    LogMessage(kLogWarning, "the list is full: the block stays as typed");
    return nullptr;
  }
  CMesh* object = document_->GetObjects().InsertNewObject(
      &model, previous, previous == nullptr, document_->GetCommandFile().objectDistance);
  if (object == nullptr) LogMessage(kLogError, "Cannot create mesh.");
  return object;
}

CModel3D* CScriptSync::AnyModelOfKey(const std::string& key) {
  CModelLibrary& library = document_->GetLibrary();
  for (const auto& [entry, name] : library.GetKeyMap()) {
    if (entry.rfind(key + ",", 0) != 0) continue;
    if (CModel3D* model = library.FindModel(name)) return model;
  }
  return nullptr;
}

void CScriptSync::KeepBlockAsTyped(CScriptText& text, CMesh& object, int start, int end) {
  if (object.model == nullptr) return;
  const int size = text.GetSize();
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  CModel3D remarks = *object.model;
  remarks.SetLumavertPars(text, start, end);
  object.model->TakeRemarksOf(remarks);
  // The line that should name the block's sub-key (the key line itself when no line follows
  // it) is marked and named in Save's question: the engine cannot run the block as it stands.
  const std::vector<KeptLine> before = std::move(kept_);
  kept_.clear();
  std::copy_if(before.begin(), before.end(), std::back_inserter(kept_),
               [&object](const KeptLine& kept) { return kept.object != &object; });
  int keyLine = -1;
  for (int i = start; i < end && keyLine < 0; ++i) {
    if (keys_->MatchKeyAt(text, i, kKeyColumn) >= 0) keyLine = i;
  }
  if (keyLine >= 0) {
    const std::string key = keys_->GetCurrentKey();
    UnreadValueLine unread{keyLine, "no sub-key line below the key line of " + key};
    for (int i = keyLine + 1; i < end; ++i) {
      const std::string& line = text.GetLine(i);
      if (line.empty() || line[0] == '!' || line[0] == '$' || OnlySpaces(line)) continue;
      if (line.size() > kKeyColumn - 1 && line[kKeyColumn - 1] == ':') {
        unread = {i, "no model for the block of key " + key + " " + text.GetSubkey(keyLine)};
      }
      break;
    }
    KeepUnreadLine(text, object, unread, start, end, before);
  }
  // The file holds the block as the view shows it, its sub-key as typed.
  const std::vector<std::string> shown(std::as_const(text).Lines().begin() + start,
                                       std::as_const(text).Lines().begin() + end);
  for (KeptLine& kept : kept_) {
    if (kept.object == &object) kept.block = shown;
  }
  object.model->ShowBlockAsTyped(shown);
}

bool CScriptSync::FollowMovedBlocks(CScriptText& text, const std::vector<BlockKey>& blocks) {
  CObjectList& objects = document_->GetObjects();
  const int count = objects.GetCount();
  if (static_cast<int>(blocks.size()) != count) return false;
  // Each block takes the first object of its key and subkey not taken yet (else the first that
  // its key fits), so objects of one key keep their order among themselves.
  std::vector<CMesh*> objectOfBlock;
  std::vector<bool> taken(static_cast<size_t>(count), false);
  for (const BlockKey& block : blocks) {
    int found = -1;
    for (const bool exact : {true, false}) {
      for (int o = 0; o < count && found < 0; ++o) {
        const CMesh& object = *objects.GetAt(o);
        if (taken[static_cast<size_t>(o)] || !Matches(block, object)) continue;
        if (!exact || object.model->GetSubKey() == block.subkey) found = o;
      }
    }
    if (found < 0) return false;
    taken[static_cast<size_t>(found)] = true;
    objectOfBlock.push_back(objects.GetAt(found));
  }
  std::string order;
  std::vector<int> moved;
  for (int b = 0; b < count; ++b) {
    CMesh* object = objectOfBlock[static_cast<size_t>(b)];
    if (objects.IndexOf(object) != b) moved.push_back(b);
    objects.SwapAt(b, objects.IndexOf(object));
    order += (b > 0 ? ", " : "") + object->objectName;
  }
  objects.ArrangeObjects();
  objectsChanged_ = true;
  LogMessage(kLogInfo, "StageTwo: blocks moved, the objects follow them: " + order);
  // A moved block is read into its own object, so that every value stays as the text shows it.
  for (const int b : moved) {
    int start = 0;
    int keyLine = 0;
    int end = 0;
    CMesh& object = *objects.GetAt(b);
    if (!keys_->FindKeyLine(text, b, start, keyLine, end, 0, 1)) continue;
    ReadAndRewriteBlock(text, object, start, end);
  }
  currentObject_ = objects.GetAt(objectIndex_);
  stage = 1;
  return true;
}

void CScriptSync::RemoveObjectsWithoutBlock(CScriptText& text,
                                            const std::vector<BlockKey>& blocks) {
  CObjectList& objects = document_->GetObjects();
  const int count = objects.GetCount();
  const int preferred = deletionHint_.line >= 0 ? BlocksBeforeHint(text) : objectIndex_ + 1;
  const std::vector<int> partner = AlignSequences(
      static_cast<int>(blocks.size()), count,
      [&](int b, int o) { return Matches(blocks[static_cast<size_t>(b)], *objects.GetAt(o)); },
      preferred);
  std::vector<bool> kept(static_cast<size_t>(count), false);
  for (const int o : partner) kept[static_cast<size_t>(o)] = true;
  CMesh* processed = objectIndex_ >= 0 && objectIndex_ < static_cast<int>(partner.size())
                         ? objects.GetAt(partner[static_cast<size_t>(objectIndex_)])
                         : nullptr;
  std::vector<CMesh*> gone;
  for (int o = 0; o < count; ++o) {
    if (!kept[static_cast<size_t>(o)]) gone.push_back(objects.GetAt(o));
  }
  document_->currentObject = nullptr;
  DeleteObjects(objects, gone);
  if (!gone.empty()) {
    objects.ArrangeObjects();
    objectsChanged_ = true;
  }
  currentObject_ = processed;
  // The processed block is the one the caret left: what was typed there is read, not replaced.
  if (currentObject_ != nullptr && ReadBlock(text, *currentObject_, blockStart_, blockEnd_)) {
    RewriteBlock(text, -1);
  }
  if (!gone.empty()) ReadBlocksThatDiffer(text);
}

void CScriptSync::InsertObjectsForNewBlocks(CScriptText& text,
                                            const std::vector<BlockKey>& blocks) {
  CObjectList& objects = document_->GetObjects();
  const int count = objects.GetCount();
  const std::vector<int> partner = AlignSequences(
      count, static_cast<int>(blocks.size()),
      [&](int o, int b) { return Matches(blocks[static_cast<size_t>(b)], *objects.GetAt(o)); },
      objectIndex_);
  // The object of each block, none for a new one.
  std::vector<CMesh*> objectOfBlock(blocks.size(), nullptr);
  for (int o = 0; o < count; ++o) {
    objectOfBlock[static_cast<size_t>(partner[static_cast<size_t>(o)])] = objects.GetAt(o);
  }
  int firstNew = -1;
  CMesh* previous = nullptr;
  for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
    if (objectOfBlock[static_cast<size_t>(b)] != nullptr) {
      previous = objectOfBlock[static_cast<size_t>(b)];
      continue;
    }
    // Every block before this one has its object now, so the new object's index is b.
    int start = 0;
    int keyLine = 0;
    int end = 0;
    if (!keys_->FindKeyLine(text, b, start, keyLine, end, 0, 1)) break;
    const std::string key = keys_->GetCurrentKey();
    const std::string subkey = keys_->GetCurrentSubkey();
    bool unknownSubkey = false;
    CModel3D* model = ModelOfBlock(key, subkey, unknownSubkey);
    if (model == nullptr) {
      LogMessage(kLogError, "Insert:" + key + " " + subkey + " unknown key or subkey.");
      DeleteBlockLines(text, b, 1);
      break;
    }
    CMesh* object = InsertObjectOf(*model, previous);
    if (object == nullptr) break;
    objectsChanged_ = true;
    if (firstNew < 0) firstNew = b;
    currentObject_ = object;
    document_->currentObject = object;
    if (unknownSubkey) {
      LogMessage(kLogError, "Insert:" + key + " " + subkey + " unknown key or subkey.");
      KeepBlockAsTyped(text, *object, start, end);
      previous = object;
      continue;
    }
    UnreadValueLine unread;
    if (ApplyToModel(text, b, nullptr, &unread) == 1) RebuildMesh(*object);
    if (unread.line < 0) {
      // A new object has no line of its own to stand in: the line the engine ends at is marked.
      const std::vector<std::string> none;
      unread = RefusedLineOf(
          *object->model, text, start, end, [&none](int) { return none.end(); }, none);
    }
    if (unread.line >= 0) {
      // A pasted block keeps a line its new object could not read as typed.
      KeepUnreadLine(text, *object, unread, start, end, {});
    } else if (EndBehindFollowers(text, *object, start, end) != end) {
      // The lines its object writes and the block does not show come back behind the remarks
      // and typed lines that follow its last line, as for a block read again.
      ReadAndRewriteBlock(text, *object, start, end);
    } else {
      RewriteBlock(text, b);
    }
    if (previous != nullptr) {
      LogMessage(kLogInfo, "Inserting " + object->objectName + " (" +
                               KeyAndSubkey(object->GetModel()) + ") after " +
                               previous->objectName + " (" + KeyAndSubkey(previous->GetModel()) +
                               ")");
    } else {
      LogMessage(kLogInfo, "Inserting " + object->objectName + " (" + key + " " + subkey +
                               ") as the first object");
    }
    previous = object;
  }
  // The block above the first new one may now end in lines that stood in front of the pasted
  // key line (a word typed on a $-line there): it is read, not written anew from its object.
  if (firstNew >= 0) ReadBlocksThatDiffer(text);
}

void CScriptSync::ReadBlocksThatDiffer(CScriptText& text) {
  CObjectList& objects = document_->GetObjects();
  for (int b = 0; b < objects.GetCount(); ++b) {
    const std::vector<BlockKey> blocks = CollectBlocks(text);
    if (b >= static_cast<int>(blocks.size())) break;
    CMesh& object = *objects.GetAt(b);
    int start = 0;
    int keyLine = 0;
    int end = 0;
    const BlockKey& block = blocks[static_cast<size_t>(b)];
    if (object.model == nullptr || object.model->GetKey() != block.key ||
        !keys_->FindKeyLine(text, b, start, keyLine, end, 0, 1)) {
      continue;
    }
    const std::vector<std::string> shown(std::as_const(text).Lines().begin() + start,
                                         std::as_const(text).Lines().begin() + end);
    if (shown == WriteBlockOf(object)) continue;
    if (!Matches(block, object)) {
      // The block's sub-key line was cut or typed over (lines pasted below its key line): the
      // object keeps its values, and a rebuild of the text writes the block as the view shows
      // it, not the object's lines in place of the view's.
      KeepBlockAsTyped(text, object, start, end);
      objectsChanged_ = true;
      continue;
    }
    ReadAndRewriteBlock(text, object, start, end);
  }
}

void CScriptSync::RebuildMesh(CMesh& object) { CLumavertGUIDoc::RebuildObjectMesh(object); }

// ---- stages three to six ----

bool CScriptSync::StageThree() {
  if (stage >= 3) return true;
  if (stage < 2) return false;
  if (currentObject_ == nullptr || currentObject_->model == nullptr) return false;
  stage = 3;
  return true;
}

bool CScriptSync::StageFour() {
  if (stage >= 4) return true;
  if (stage < 3) return false;
  if (currentObject_ == nullptr || currentObject_->model == nullptr) return false;
  tables_[1].SetSize(0, 0);
  tables_[0].SetSize(0, 0);
  currentObject_->model->PrintParameters(&tables_[1], &tables_[0]);
  stage = 4;
  return true;
}

bool CScriptSync::StageFive(CScriptText& text) {
  if (stage >= 5) return true;
  if (stage < 4) return false;
  if (currentObject_ == nullptr || currentObject_->model == nullptr) return false;
  const std::vector<std::string>& all = std::as_const(text).Lines();
  const std::vector<std::string> typedBlock(
      all.begin() + std::clamp(blockStart_, 0, text.GetSize()),
      all.begin() +
          std::clamp(blockEnd_, std::clamp(blockStart_, 0, text.GetSize()), text.GetSize()));
  // A block kept as typed and not touched since was read and reported already.
  if (std::any_of(kept_.begin(), kept_.end(), [&](const KeptLine& kept) {
        return kept.object == currentObject_ && kept.block == typedBlock;
      })) {
    stage = 5;
    return true;
  }
  const std::vector<std::string> before = WriteBlockOf(*currentObject_);
  const int size = text.GetSize();
  // The caret leaves the line that ends the block: an edit there (a cut across the block's end,
  // lines pasted in front of the next block's head) may have changed the next block's head too,
  // which is then read now, not at some later edit that has nothing to do with it.
  const bool lastLineLeft = trackedPosition_.line == blockEnd_ - 1;
  // A $-line typed over no longer bounds the next block's head: the lines between it and that
  // block's first line that is no remark or $-line are this block's now.
  const int left = trackedPosition_.line;
  const bool typedOverADollarLine = left >= blockStart_ && left < blockEnd_ &&
                                    IsUnreadLine(text.GetLine(left)) &&
                                    text.GetLine(left).find('$') != std::string::npos;
  const int endBefore = blockEnd_;
  // A block with a line kept as typed still gives its object every other line.
  if (ReadBlockAndFollowers(text, *currentObject_, blockStart_, blockEnd_)) RewriteBlock(text, -1);
  if (blockEnd_ != endBefore) RetakeTrailer(text);
  if (WriteBlockOf(*currentObject_) != before) objectsChanged_ = true;
  // Lines the block took from the next block's head leave that head too.
  if (text.GetSize() != size || blockEnd_ != endBefore) {
    ReadBlockIfItDiffers(text, objectIndex_);
    ReadBlockIfItDiffers(text, objectIndex_ + 1);
  } else if (lastLineLeft || typedOverADollarLine) {
    ReadBlockIfItDiffers(text, objectIndex_ + 1);
  }
  stage = 5;
  return true;
}

void CScriptSync::ReadBlockAboveAHeadLine(CScriptText& text, int left) {
  // A line edited in a block's head may have taken lines from the end of the block above: a
  // value line broken there (its ':' deleted) is a line nobody reads and joins the head below,
  // and a $-line typed or pasted among the block's values opens the head below there, with the
  // values and remarks behind it. The block that lost them is read now, as leaving a line of its
  // own would read it, not at some later edit elsewhere in it: else its object would keep
  // writing the lines the head below now holds, and a rebuild of the text would show them twice.
  if (left < 0 || left >= text.GetSize() || left < blockStart_ || left >= keyLine_) return;
  const std::vector<BlockKey> blocks = CollectBlocks(text);
  const int above =
      static_cast<int>(std::count_if(blocks.begin(), blocks.end(), [this](const BlockKey& block) {
        return block.keyLine < blockStart_;
      }));
  if (above < 1) return;
  CObjectList& objects = document_->GetObjects();
  const std::vector<std::string> before = above <= objects.GetCount()
                                              ? WriteBlockOf(*objects.GetAt(above - 1))
                                              : std::vector<std::string>();
  ReadBlockIfItDiffers(text, above - 1);
  if (above <= objects.GetCount() && WriteBlockOf(*objects.GetAt(above - 1)) != before)
    objectsChanged_ = true;
}

int CScriptSync::EndBehindFollowers(const CScriptText& text, CMesh& object, int start, int end) {
  if (object.model == nullptr || end <= start) return end;
  int after = end;
  while (after < text.GetSize() && FollowsTheLineAbove(text.GetLine(after))) ++after;
  // The next block's head (its blank line, remarks heading or $-line) or its key line closes
  // them.
  if (after == end || after >= text.GetSize()) return end;
  // The lines the reading writes: the block's values may choose other value lines than the
  // object writes now (a mode typed over, a block of the same key in another mode pasted in
  // its place), whose last line the block then shows.
  CModel3D read = *object.model;
  CModel3D* reading = read.SetLumavertPars(text, start, end, nullptr, LineMatch::kByPrompt) >= 0
                          ? &read
                          : object.model.get();
  CScriptText own;
  reading->WriteOwnGroups(kLambda, own.Lines(), 0, "", object.objectName);
  const std::vector<int> ownLines = reading->ParameterLinesOf(own, 0, own.GetSize());
  const std::vector<int> shown = reading->ParameterLinesOf(text, start, end);
  if (ownLines.empty() || shown.empty()) return end;
  const std::string last = PromptOf(own.GetLine(ownLines.back()));
  const auto lastShown = std::find_if(
      shown.rbegin(), shown.rend(), [&](int line) { return PromptOf(text.GetLine(line)) == last; });
  if (lastShown == shown.rend()) return after;
  // A line of the block's below its last value line (one pasted there, which the reading puts
  // back in its place) is the line they follow: they go with it.
  for (int i = *lastShown + 1; i < end; ++i) {
    const std::string& line = text.GetLine(i);
    if (!line.empty() && line[0] != '!' && line[0] != '$' && !OnlySpaces(line) &&
        !IsUnreadLine(line))
      return after;
  }
  return end;
}

bool CScriptSync::ReadBlockAndFollowers(CScriptText& text, CMesh& object, int start, int& end) {
  const int shownEnd = EndBehindFollowers(text, object, start, end);
  if (ReadBlock(text, object, start, shownEnd)) {
    end = shownEnd;
    return true;
  }
  // Kept as typed, the block is not written anew: the lines below its last line stay the next
  // head's.
  return shownEnd != end && ReadBlock(text, object, start, end);
}

bool CScriptSync::ReadAndRewriteBlock(CScriptText& text, CMesh& object, int start, int end) {
  int shownEnd = end;
  if (ReadBlockAndFollowers(text, object, start, shownEnd)) {
    ReplaceLines(text, start, shownEnd, WriteBlockOf(object));
    text.rewritten = 1;
  }
  if (shownEnd == end) return false;
  RetakeTrailer(text);
  return true;
}

void CScriptSync::RetakeTrailer(CScriptText& text) {
  const TextPos quit = keys_->FindNthKeyBackward(text, 1, nullptr, nullptr);
  if (quit.line < 0 || text.GetLine(quit.line).find("QUIT", 1) == std::string::npos) return;
  CObjectList& objects = document_->GetObjects();
  CCommandFileModel& commandFile = document_->GetCommandFile();
  CScriptText before;
  commandFile.WriteTrailer(objects, &before);
  commandFile.CollectDollarLines(objects, text, text.FindBlockStart(quit.line));
  CScriptText after;
  commandFile.WriteTrailer(objects, &after);
  if (after.Lines() != before.Lines()) objectsChanged_ = true;
}

void CScriptSync::ReadBlockIfItDiffers(CScriptText& text, int index) {
  CObjectList& objects = document_->GetObjects();
  const std::vector<BlockKey> blocks = CollectBlocks(text);
  if (UnknownBlockKeyLines() > 0 || Overfull(text) || index < 0 || index >= objects.GetCount() ||
      index >= static_cast<int>(blocks.size())) {
    return;
  }
  CMesh& object = *objects.GetAt(index);
  int start = 0;
  int keyLine = 0;
  int end = 0;
  if (!keys_->FindKeyLine(text, index, start, keyLine, end, 0, 1)) return;
  const std::vector<std::string> shown(std::as_const(text).Lines().begin() + start,
                                       std::as_const(text).Lines().begin() + end);
  const std::vector<std::string> before = WriteBlockOf(object);
  if (shown == before) return;
  if (!Matches(blocks[static_cast<size_t>(index)], object)) {
    // A block kept as typed (its sub-key line cut or typed over) whose head the block above
    // took (a $-line typed over, lines cut across the border) is held as it stands now: the
    // lines it held in front are the block above's, which writes them itself.
    const bool heldAsTyped = std::any_of(
        kept_.begin(), kept_.end(), [&](const KeptLine& kept) { return kept.object == &object; });
    if (!heldAsTyped) return;
    KeepBlockAsTyped(text, object, start, end);
    if (WriteBlockOf(object) != before) objectsChanged_ = true;
    return;
  }
  const bool tookNextHeadsLines = ReadAndRewriteBlock(text, object, start, end);
  if (WriteBlockOf(object) != before) objectsChanged_ = true;
  if (tookNextHeadsLines) ReadBlockIfItDiffers(text, index + 1);
}

std::optional<CScriptText> CScriptSync::FillCutValueLines(const CScriptText& text,
                                                          const CMesh& object, int start, int end,
                                                          const std::vector<std::string>& written) {
  if (object.model == nullptr) return std::nullopt;
  CScriptText own;
  own.Lines() = written;
  const std::vector<int> ownLines = object.model->ParameterLinesOf(own, 0, own.GetSize());
  const std::vector<int> shown = object.model->ParameterLinesOf(text, start, end);
  if (shown.empty() || shown.size() >= ownLines.size()) return std::nullopt;
  const auto prompt = [](const std::string& line) { return line.substr(0, kKeyColumn); };
  // The lines shown must be the object's lines of the same prompts, in the same order. A line
  // cut goes in front of the next line shown, or at the block's end: behind the remarks and typed
  // lines that follow the line above it, which keep their place.
  std::vector<std::pair<int, std::string>> inserts;  // (in front of text line, own line)
  size_t next = 0;
  for (const int o : ownLines) {
    const std::string& line = own.GetLine(o);
    if (next < shown.size() && prompt(text.GetLine(shown[next])) == prompt(line)) {
      ++next;
      continue;
    }
    inserts.emplace_back(next < shown.size() ? shown[next] : end, line);
  }
  if (next != shown.size() || inserts.empty()) return std::nullopt;
  CScriptText filled;
  for (int i = 0; i < text.GetSize(); ++i) filled.Add(text.GetLine(i));
  for (auto at = inserts.rbegin(); at != inserts.rend(); ++at) {
    filled.Lines().insert(filled.Lines().begin() + at->first, at->second);
  }
  return filled;
}

bool CScriptSync::ReadBlock(CScriptText& text, CMesh& object, int start, int end) {
  // The block is read into a copy first. A line that cannot be read as typed stays as the user
  // typed it, and the object keeps what it last read for that line alone: the line is read
  // again as the object writes it, and every other line of the block as typed, until every
  // line reads. The object then takes them all.
  const std::vector<KeptLine> before = std::move(kept_);
  kept_.clear();
  std::copy_if(before.begin(), before.end(), std::back_inserter(kept_),
               [&object](const KeptLine& kept) { return kept.object != &object; });
  const int size = text.GetSize();
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  const std::vector<std::string> written = WriteBlockOf(object, true);
  CScriptText patched;
  patched.Lines() = std::as_const(text).Lines();
  std::vector<UnreadValueLine> unreadLines;
  CModel3D read = *object.model;
  int result = 0;
  // The object's own line of the same prompt as line `line` (the n-th of that prompt, as a
  // system repeats its prompts for each surface).
  const auto ownLineOf = [&](int line) {
    const std::string prompt = text.GetLine(line).substr(0, kKeyColumn);
    int nth = 0;
    for (int i = start; i < line; ++i) nth += text.GetLine(i).substr(0, kKeyColumn) == prompt;
    for (auto at = written.begin(); at != written.end(); ++at) {
      if (at->substr(0, kKeyColumn) == prompt && nth-- == 0) return at;
    }
    return written.end();
  };
  // Value lines cut from the block (the others still in the object's order) leave the rest in
  // other places than the model reads them: the object's own lines of the prompts missing stand
  // in for them, so that no value moves to another line's prompt.
  if (const std::optional<CScriptText> filled =
          FillCutValueLines(text, object, start, end, written)) {
    CModel3D trial = *object.model;
    UnreadValueLine unread;
    const int filledEnd = end + filled->GetSize() - text.GetSize();
    const int filledResult =
        trial.SetLumavertPars(*filled, start, filledEnd, &unread, LineMatch::kByPrompt);
    if (unread.line < 0 && filledResult >= 0 && !FindRefusedValue(trial)) {
      *object.model = std::move(trial);
      object.model->ForgetBlockAsTyped();
      if (filledResult == 1) RebuildMesh(object);
      return true;
    }
  }
  for (int pass = start; pass <= end; ++pass) {
    read = *object.model;
    UnreadValueLine unread;
    // Each value line is read by the model line of its prompt, so that a line moved, cut or
    // pasted in the block gives no other line its values, and the remarks below it stay there.
    result = read.SetLumavertPars(patched, start, end, &unread, LineMatch::kByPrompt);
    // Values that read may still be ones the engine refuses.
    if (unread.line < 0) unread = RefusedLineOf(read, patched, start, end, ownLineOf, written);
    if (unread.line < 0) unread = NoValueLineIn(read, patched, start, end);
    if (unread.line < 0) break;
    unreadLines.push_back(unread);
    // The object's own line of the same prompt stands in for the faulty one.
    const auto own = ownLineOf(unread.line);
    if (own == written.end() || patched.GetLine(unread.line) == *own) {
      // Nothing to stand in: the object keeps all it last read.
      read = *object.model;
      result = -1;
      break;
    }
    patched.Lines()[static_cast<size_t>(unread.line)] = *own;
  }
  if (unreadLines.empty()) {
    *object.model = std::move(read);
    object.model->ForgetBlockAsTyped();
    if (result == 1) RebuildMesh(object);
    return true;
  }
  if (result < 0) {
    // The object keeps its values, but the block's remarks and the lines nobody reads are the
    // text's, so that a rebuild of the text from the objects keeps them.
    CModel3D remarks = *object.model;
    remarks.SetLumavertPars(text, start, end, nullptr, LineMatch::kByPrompt);
    object.model->TakeRemarksOf(remarks);
  }
  if (result >= 0) {
    *object.model = std::move(read);
    if (result == 1) RebuildMesh(object);
    // The lines that were read show as the object now writes them, where the block keeps its
    // lines in the object's order.
    const std::vector<std::string> now = WriteBlockOf(object, true);
    if (static_cast<int>(now.size()) == end - start) {
      for (int i = start; i < end; ++i) {
        const bool kept = std::any_of(unreadLines.begin(), unreadLines.end(),
                                      [i](const UnreadValueLine& each) { return each.line == i; });
        const std::string& own = now[static_cast<size_t>(i - start)];
        if (kept || own.substr(0, kKeyColumn) != text.GetLine(i).substr(0, kKeyColumn) ||
            own == text.GetLine(i)) {
          continue;
        }
        text.Lines()[static_cast<size_t>(i)] = own;
        text.rewritten = 1;
      }
    }
  }
  std::sort(unreadLines.begin(), unreadLines.end(),
            [](const UnreadValueLine& a, const UnreadValueLine& b) { return a.line < b.line; });
  for (const UnreadValueLine& unread : unreadLines) {
    KeepUnreadLine(text, object, unread, start, end, before);
  }
  // Each kept line remembers the block as it now stands, all its lines laid out.
  const std::vector<std::string> keptBlock(std::as_const(text).Lines().begin() + start,
                                           std::as_const(text).Lines().begin() + end);
  for (KeptLine& kept : kept_) {
    if (kept.object == &object) kept.block = keptBlock;
  }
  // The file holds the block as the view shows it, not as the object writes it.
  object.model->ShowBlockAsTyped(keptBlock);
  return false;
}

void CScriptSync::KeepUnreadLine(CScriptText& text, const CMesh& object,
                                 const UnreadValueLine& unread, int blockStart, int blockEnd,
                                 const std::vector<KeptLine>& before) {
  // The line keeps its values as typed, in the fixed columns of every other line.
  std::string laidOut = LayOutKeyLine(text.GetLine(unread.line));
  if (laidOut != text.GetLine(unread.line)) {
    text.Lines()[static_cast<size_t>(unread.line)] = std::move(laidOut);
    text.rewritten = 1;
  }
  const int size = text.GetSize();
  std::vector<std::string> keptBlock(
      std::as_const(text).Lines().begin() + std::clamp(blockStart, 0, size),
      std::as_const(text).Lines().begin() + std::clamp(blockEnd, 0, size));
  // A line is reported once while it stays as typed, not again at each edit of its block.
  const std::string& line = text.GetLine(unread.line);
  const bool reported = std::any_of(before.begin(), before.end(), [&](const KeptLine& kept) {
    return kept.object == &object && kept.text == line;
  });
  if (!reported) {
    LogMessage(kLogError, "Script: line " + std::to_string(unread.line + 1) + " kept as typed, " +
                              unread.why + ": " + ValueLineText(line) + " (" + object.objectName +
                              " keeps what it last read for it)");
  }
  kept_.push_back({&object, line, unread.why, std::move(keptBlock)});
}

bool CScriptSync::StageSix() {
  if (stage >= 6) return true;
  if (stage < 5) return false;
  stage = 6;
  return true;
}

// ---- value lines kept as typed ----

std::vector<KeptValueLine> CScriptSync::KeptValueLines(const CScriptText& text) const {
  std::vector<KeptValueLine> lines;
  std::vector<bool> taken(static_cast<size_t>(text.GetSize()), false);
  for (const KeptLine& kept : kept_) {
    if (document_ == nullptr) break;
    const CObjectList& objects = document_->GetObjects();
    const int index = objects.IndexOf(kept.object);
    if (index >= objects.GetCount()) continue;
    // In its object's block first: another block may hold a line of the same text.
    int start = 0;
    int keyLine = 0;
    int end = 0;
    if (keys_ == nullptr || !FindBlockOf(text, kept.object, start, keyLine, end)) {
      start = 0;
      end = 0;
    }
    const auto take = [&](int first, int last) {
      for (int i = std::max(first, 0); i < std::min(last, text.GetSize()); ++i) {
        if (taken[static_cast<size_t>(i)] || text.GetLine(i) != kept.text) continue;
        taken[static_cast<size_t>(i)] = true;
        lines.push_back({i, kept.why});
        return true;
      }
      return false;
    };
    if (!take(start, end)) take(0, text.GetSize());
  }
  std::sort(lines.begin(), lines.end(),
            [](const KeptValueLine& a, const KeptValueLine& b) { return a.line < b.line; });
  return lines;
}

void CScriptSync::RestoreKeptValueLines(CScriptText& text, const std::vector<KeptLine>& before) {
  if (document_ == nullptr || keys_ == nullptr) return;
  CObjectList& objects = document_->GetObjects();
  for (const KeptLine& kept : before) {
    const int index = objects.IndexOf(kept.object);
    int start = 0;
    int keyLine = 0;
    int end = 0;
    int heldEnd = 0;
    if (index >= objects.GetCount() ||
        !FindBlockOf(text, kept.object, start, keyLine, end, &heldEnd)) {
      continue;
    }
    const std::string prompt = kept.text.substr(0, kKeyColumn);
    // Where it stood in its block, when that line still has its prompt (a system repeats its
    // prompts per surface); else the first line of that prompt.
    const auto was = std::find(kept.block.begin(), kept.block.end(), kept.text);
    const int same = start + static_cast<int>(was - kept.block.begin());
    for (int n = keyLine; n < end; ++n) {
      const int i = n == keyLine ? same : n;
      if (i <= keyLine || i >= end || text.GetLine(i).substr(0, kKeyColumn) != prompt) continue;
      text.Lines()[static_cast<size_t>(i)] = kept.text;
      std::vector<std::string> block(std::as_const(text).Lines().begin() + start,
                                     std::as_const(text).Lines().begin() + end);
      // The file holds the line as the view shows it again, and the blocks of no model that the
      // object holds behind its own (HoldUnknownBlocks) with it.
      CMesh* object = objects.GetAt(index);
      if (object != nullptr && object->model != nullptr) {
        object->model->ShowBlockAsTyped(
            std::vector<std::string>(std::as_const(text).Lines().begin() + start,
                                     std::as_const(text).Lines().begin() + std::max(heldEnd, end)));
      }
      kept_.push_back({kept.object, kept.text, kept.why, std::move(block)});
      break;
    }
  }
}

// ---- block helpers ----

std::vector<std::string> CScriptSync::WriteBlockOf(CMesh& object, bool own) {
  std::vector<std::string> lines;
  if (object.model != nullptr && own) {
    object.model->WriteOwnGroups(kLambda, lines, 0, "", object.objectName);
  } else if (object.model != nullptr) {
    object.model->WriteGroups(kLambda, lines, 0, "", object.objectName);
  }
  return lines;
}

void CScriptSync::ReplaceLines(CScriptText& text, int first, int end,
                               const std::vector<std::string>& lines) {
  const std::vector<std::string>& shown = std::as_const(text).Lines();
  const int size = static_cast<int>(shown.size());
  first = std::clamp(first, 0, size);
  end = std::clamp(end, first, size);
  // Lines written again as they stand leave the text untouched: a caret move that reads a block
  // and writes it as it was changes no line (and copies none to follow its line through).
  if (std::equal(shown.begin() + first, shown.begin() + end, lines.begin(), lines.end())) return;
  std::vector<std::string>& all = text.Lines();
  all.erase(all.begin() + first, all.begin() + end);
  all.insert(all.begin() + first, lines.begin(), lines.end());
}

int CScriptSync::ApplyToModel(CScriptText& text, int objectIndex, CModel3D* model,
                              UnreadValueLine* unread) {
  if (objectIndex < 0) {
    if (currentObject_ == nullptr || currentObject_->model == nullptr) return -1;
    return currentObject_->model->SetLumavertPars(text, blockStart_, blockEnd_, unread);
  }
  int start = 0;
  int keyLine = 0;
  int end = 0;
  if (!keys_->FindKeyLine(text, objectIndex, start, keyLine, end, 0, 1)) return -1;
  if (model == nullptr) {
    CMesh* object = document_->GetObjects().GetAt(objectIndex);
    if (object == nullptr || object->model == nullptr) return -1;
    model = object->model.get();
  }
  return model->SetLumavertPars(text, start, end, unread);
}

void CScriptSync::RewriteBlock(CScriptText& text, int objectIndex) {
  if (objectIndex < 0) {
    if (currentObject_ == nullptr) return;
    const std::vector<std::string> lines = WriteBlockOf(*currentObject_);
    ReplaceLines(text, blockStart_, blockEnd_, lines);
    // Later steps of the run see the block as it stands now.
    blockEnd_ = blockStart_ + static_cast<int>(lines.size());
    text.rewritten = 1;
    return;
  }
  int start = 0;
  int keyLine = 0;
  int end = 0;
  CMesh* object = document_->GetObjects().GetAt(objectIndex);
  if (object == nullptr || !keys_->FindKeyLine(text, objectIndex, start, keyLine, end, 0, 1)) {
    return;
  }
  ReplaceLines(text, start, end, WriteBlockOf(*object));
  text.rewritten = 1;
}

void CScriptSync::DeleteBlockLines(CScriptText& text, int objectIndex, int count) {
  if (count < 1) return;
  int start = blockStart_;
  int end = blockEnd_;
  if (objectIndex >= 0) {
    int keyLine = 0;
    if (!keys_->FindKeyLine(text, objectIndex, start, keyLine, end, 0, count)) return;
  }
  if (end <= start) return;
  ReplaceLines(text, start, end, {});
  text.rewritten = 1;
}

}  // namespace lumavert::fe

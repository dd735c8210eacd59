// CScriptSync: carries edits of the script view's text back into the document's objects. When the
// caret leaves a line of an edited text, the block that held the line is made to agree with the
// objects: the header and the trailer are regenerated, a block whose key changed swaps its
// object's model, new blocks get new objects, objects whose blocks are gone are removed, and the
// block's values are read into its object's model and the block is rewritten from the model in
// the fixed-column layout, lengths in wavelengths.
//
// The work runs as a chain of stages (StageOne .. StageSix); each either raises the stage number
// and lets the next one run, or stops the chain. Every run ends with the stage back at 0.
//
// When blocks and objects differ in number, the script's sequence of (key, subkey) blocks is
// aligned with the objects' sequence (longest common subsequence): objects without a block are
// removed, blocks without an object get one. Where several alignments are equally good, removed
// objects are taken at the place where the editor last deleted lines (SetDeletionHint), else
// after the object of the processed block, and new blocks from the processed block on. As many
// blocks as objects, in another order, are blocks moved: the objects take the blocks' order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/script_text.h"

namespace lumavert::fe {

class CKeyRegistry;
class CLumavertGUIDoc;
class CMesh;
class CModel3D;
struct UnreadValueLine;

// A key line of `text` whose key no model registers: misspelt, in lower case or blanked.
struct UnknownKeyLine {
  int line = 0;      // index in the text
  std::string word;  // the key as typed, kBlankKeyWord for a blanked one
};
// The key lines of `text` whose key names no model, in text order.
std::vector<UnknownKeyLine> FindUnknownKeyLines(const CScriptText& text, CKeyRegistry& keys);
// The first line of the trailer when the key of its QUIT line was typed over (the last of
// `unknown` is the trailer's key line and no registered key line follows it), else -1. That
// line still closes the object blocks, and the trailer keeps its text until the key is mended.
int TypedOverTrailerStart(const CScriptText& text, CKeyRegistry& keys,
                          const std::vector<UnknownKeyLine>& unknown);

// A value line the synchronisation could not read as typed (too few values, more numbers than
// the line takes, a refused value): it stays on screen as typed, marked, and its object keeps
// what it last read, until the line is mended.
struct KeptValueLine {
  int line = 0;     // index in the text
  std::string why;  // "2 values expected, 1 typed"
};

// A line as the user reads it: without its blanks and the closing '#'.
std::string ValueLineText(const std::string& line);

class CScriptSync {
 public:
  static constexpr int kForced = -1;
  // A value line kept as typed: its object and its text, by which it is found again.
  struct KeptLine {
    const CMesh* object = nullptr;
    std::string text;
    std::string why;
    std::vector<std::string> block;  // the block as it was read
  };

  // The document and the key registry of its command-file model; neither is owned.
  void Bind(CLumavertGUIDoc* document, CKeyRegistry* keys);

  // Called on every caret move with the new caret position. Runs the chain for the line the
  // caret left (or, when forced, for the tracked line) once the text has been edited. Returns the
  // text's rewritten flag.
  int Run(CScriptText& text, TextPos position);
  // Carries every edit of `text` over, wherever it stands: blocks and objects are made to agree
  // in number (objects without a block removed, new blocks given objects), each block whose
  // text is not what its object writes is read into it, and the header's remarks and the
  // trailer's $-lines are taken. What Save writes is then what the text shows (but for lines
  // kept as typed and key lines that name no model, which stay as typed and marked). Nothing
  // when the text was not edited.
  void RunWholeText(CScriptText& text);
  // Takes the header's remarks and the trailer's $-lines as the text now shows them: lines
  // pasted or cut may have moved lines between the header, the blocks and the trailer.
  // Reads every block whose text is not what its object writes, when blocks and objects agree
  // in number (lines cut across a block's end leave the next block's head short).
  void ReadBlocksThatDifferNow(CScriptText& text);
  // Blocks and objects in number: a run of the chain on the first block inserts the objects of
  // new blocks and removes those whose blocks are gone. A key line that names no model stops
  // that (the run says so).
  void MatchObjectsToBlocks(CScriptText& text);
  // `caret` (if given) follows its line when the header's lines change in number.
  void RunHeaderAndTrailer(CScriptText& text, TextPos* caret = nullptr);
  // While a key line names no model (or, with `everyBlock`, always: the last step of
  // RunWholeText, before a save), every object whose block the view shows otherwise than it
  // writes it writes the block as shown; a block whose key names no model and that no object
  // pairs with (pasted, or more such blocks than objects to spare) stays as typed in the block
  // above it, or in the header's tail in front of every object block.
  void HoldUnknownBlocks(CScriptText& text, bool everyBlock = false);
  // The key lines of the blocks that no object is left for while the list is full, in text
  // order; none when every block has its object.
  std::vector<int> KeyLinesBeyondTheLimit(const CScriptText& text) const;
  // Those blocks as Save's question names them, once: "line <n>: the front end holds at most
  // 30 objects: ..." (n from 1, where the first of them starts); empty when there are none.
  std::string DescribeBlocksBeyondTheLimit(const CScriptText& text) const;
  // Stage 0 and empty work tables.
  void Reset();
  // The next Run goes ahead even on the tracked line.
  void Force() { stage = kForced; }
  void SetTrackedPosition(TextPos position) { trackedPosition_ = position; }
  // Where the editor removed text (the line and column that the rest closed up to); used by the
  // next run of the chain to decide which objects lost their blocks.
  void SetDeletionHint(TextPos position) { deletionHint_ = position; }

  bool StageOne(CScriptText& text, int line, int column);
  bool StageTwo(CScriptText& text);
  bool StageThree();
  bool StageFour();
  bool StageFive(CScriptText& text);
  bool StageSix();

  // Block helpers; an object index of -1 stands for the processed block and the current object.
  // ApplyToModel returns the model's reading result (1: its mesh must be rebuilt), -1 when there
  // was no block or model.
  int ApplyToModel(CScriptText& text, int objectIndex, CModel3D* model,
                   UnreadValueLine* unread = nullptr);
  void RewriteBlock(CScriptText& text, int objectIndex);
  // Where the block [start, end) of `object` ends for a reading that writes a last value line
  // the block does not show (cut, or its ':' deleted): behind the remarks and lines nobody reads
  // right below the block's last line, which then stay below the line they followed, the line
  // written anew coming back behind them. `end` otherwise.
  int EndBehindFollowers(const CScriptText& text, CMesh& object, int start, int end);
  // ReadBlock over the block [start, end) and the lines EndBehindFollowers adds, when every line
  // reads (`end` then moves behind them); else over [start, end) alone.
  bool ReadBlockAndFollowers(CScriptText& text, CMesh& object, int start, int& end);
  // Reads the block [start, end) into `object` (as far as EndBehindFollowers reaches) and, when
  // every line read, writes it anew from the object. True when the block took lines of the next
  // block's head (which is then to be read again).
  bool ReadAndRewriteBlock(CScriptText& text, CMesh& object, int start, int end);
  // The trailer takes its lines as the text now shows them (lines below the last block's last
  // value line that the block took).
  void RetakeTrailer(CScriptText& text);
  void DeleteBlockLines(CScriptText& text, int objectIndex, int count);

  // The value lines kept as typed that the text still shows, in text order.
  std::vector<KeptValueLine> KeptValueLines(const CScriptText& text) const;
  // Forgets them: the text was built again from the objects.
  void ForgetKeptValueLines() { kept_.clear(); }
  // Puts the value lines kept before a rebuild of `text` back where their lines now stand (the
  // line of the same prompt in their object's block) and keeps them again; `before` is what
  // TakeKeptValueLines gave. A line whose object or prompt is gone is dropped.
  std::vector<KeptLine> TakeKeptValueLines() { return std::exchange(kept_, {}); }
  void RestoreKeptValueLines(CScriptText& text, const std::vector<KeptLine>& before);

  CMesh* GetCurrentObject() const { return currentObject_; }
  const std::string& GetKey() const { return key_; }
  int GetObjectIndex() const { return objectIndex_; }
  int GetLastKeyIndex() const { return lastKeyIndex_; }
  const CStringTable& GetTable(int index) const { return tables_[index]; }

  int stage = 0;
  // Called at the end of a run that changed the document's objects or global $-lines.
  std::function<void()> onObjectsChanged;

 private:
  struct BlockKey {
    std::string key;
    std::string subkey;
    int keyLine = 0;
  };
  // The keys of the object blocks (every key line but the last) in text order.
  std::vector<BlockKey> CollectBlocks(const CScriptText& text) const;
  bool Matches(const BlockKey& block, const CMesh& object) const;
  // A block (its key line naming a model or not, the trailer's aside) and the object it pairs
  // with, none when it pairs with none.
  struct PairedBlock {
    BlockKey block;
    bool unknown = false;  // its key names no model
    CMesh* object = nullptr;
    bool beyondLimit = false;  // of a known key, but no object is left for it
  };
  // Every block in text order, paired with the objects so that most keys match.
  std::vector<PairedBlock> PairBlocks(const CScriptText& text) const;
  // The block [start, end) of `object` and its key line: the block it pairs with where a key
  // line names no model, else the object's block by order. False when it has none. `heldEnd`
  // (if given) is where the lines it writes as shown end: behind the blocks of no model that
  // pair with no object below its own.
  bool FindBlockOf(const CScriptText& text, const CMesh* object, int& start, int& keyLine, int& end,
                   int* heldEnd = nullptr) const;
  // Where block `b` of `all` ends: at the next block (the next paired one with `pairedOnly`),
  // the last at the trailer.
  int PairedBlockEnd(const CScriptText& text, const std::vector<PairedBlock>& all, size_t b,
                     bool pairedOnly) const;
  // While a key line names no model: objects for the blocks of known keys that pair with none,
  // and no objects for none of the blocks (PairBlocks). False when every block of a known key
  // and every object pair.
  bool PairObjectsWithBlocks(CScriptText& text);
  // More blocks of known keys than objects while the list is full: those that pair with no
  // object stay as typed in the block above (PairBlocks marks them).
  bool Overfull(const CScriptText& text) const;
  // The key lines that name no model and open an object's block (not the trailer's QUIT line
  // typed over).
  int UnknownBlockCount(const CScriptText& text);
  // Whether every key line names a model but for the trailer's QUIT line typed over, which
  // bounds the trailer, no object's block.
  bool OnlyTheTrailerTypedOver(const CScriptText& text);
  // The QUIT line below the key line `keyLine`, its ':' deleted or moved so that no key line
  // follows `keyLine`; -1 when there is none.
  int BrokenQuitLineBelow(const CScriptText& text, int keyLine) const;
  // A forced run of the chain for line `line`.
  void RunForLine(CScriptText& text, int line);
  // The index of the first object block at or after the deletion hint.
  int BlocksBeforeHint(const CScriptText& text);
  // A key line whose key names no model keeps its words when the caret leaves it, but goes
  // back into the fixed columns as every other line of a block does.
  void LayOutUnknownKeyLine(CScriptText& text, int line);
  // So does a key line whose ':' slipped one column (a blank typed in front of it, a letter of
  // its heading deleted) and that the key search reads as a key line with the ':' back in column
  // 25: the engine would end the run there. One the key search does not read so stays as typed,
  // and the view marks it.
  void LayOutSlippedKeyLine(CScriptText& text, int line);
  // The block of the key line `keyLine`, whose key names no model (`unknownBefore` such lines
  // above it): the object it pairs with by order reads its lines under its own key line, which
  // stands in for the one typed over (that line stays as typed, marked, until it is mended).
  void KeepUnknownKeyBlock(CScriptText& text, int keyLine, int unknownBefore);
  // Logs (as errors) the lines of `lines` that were not reported at the previous run.
  void ReportUnknownKeyLines(const CScriptText& text, const std::vector<UnknownKeyLine>& lines);
  void ReplaceTrailer(CScriptText& text, int first, int last);
  void AppendTrailer(CScriptText& text);
  void ReplaceHeader(CScriptText& text, int first, int end);
  // `text` with the object's own lines put in for the value lines cut from the block
  // [start, end), when the lines left are the object's lines of the same prompts in its order;
  // none otherwise. `written` is what the object writes.
  static std::optional<CScriptText> FillCutValueLines(const CScriptText& text, const CMesh& object,
                                                      int start, int end,
                                                      const std::vector<std::string>& written);
  void RemoveObjectsWithoutBlock(CScriptText& text, const std::vector<BlockKey>& blocks);
  void InsertObjectsForNewBlocks(CScriptText& text, const std::vector<BlockKey>& blocks);
  // As many blocks as objects, but in another order (blocks cut and pasted elsewhere): when each
  // block finds an object of its key and subkey, the objects take the blocks' order and each
  // moved block is read into its object. False, with nothing changed, otherwise.
  bool FollowMovedBlocks(CScriptText& text, const std::vector<BlockKey>& blocks);
  bool ChangeModel(CScriptText& text, const std::string& subkey);
  // Stage two while the list is full and more blocks of known keys stand than it holds: the
  // processed block is read into the object it pairs with; a block that pairs with none stays
  // as typed in the block above.
  bool StageTwoWhileOverfull(CScriptText& text);
  // The object keeps its values, and takes the remarks and unread lines of the block [start,
  // end); the file and a rebuild of the text hold the block as the view shows it.
  void KeepBlockAsTyped(CScriptText& text, CMesh& object, int start, int end);
  // The first model registered for `key` with some sub-key; none for a key without sub-keys.
  CModel3D* AnyModelOfKey(const std::string& key);
  // The model that reads a block of `key` and `subkey`, or, where no model reads that sub-key
  // (`unknownSubkey` set), any model of the key; none for a key no model reads.
  CModel3D* ModelOfBlock(const std::string& key, const std::string& subkey, bool& unknownSubkey);
  // A new object of `model` after `previous` (first where none), in the document's wavelength;
  // none, said in the log, where it cannot be made.
  CMesh* InsertObjectOf(CModel3D& model, CMesh* previous);
  // After objects were inserted or removed the blocks around them may hold lines that stood in
  // another block before (remarks in front of a key line): each block whose text is not what its
  // object writes is read into it, so that a rebuild of the text from the objects keeps them.
  void ReadBlocksThatDiffer(CScriptText& text);
  // Reads block `index` into its object when it is not what the object writes. The processed
  // block rewritten with another number of lines (a blank line left out) may have handed the
  // remarks at its end to the next block's head: the block and the next one are read again, so
  // that no object holds a line the other one shows.
  void ReadBlockIfItDiffers(CScriptText& text, int index);
  // Line `left`, which the caret left, stands in the head of the block just processed: the
  // block above it is read when it differs from what its object writes.
  void ReadBlockAboveAHeadLine(CScriptText& text, int left);
  // Reads the lines [start, end) into the object's model; false when a line could not be read
  // as typed: each such line is kept as typed (the object keeps what it last read for it), and
  // the object takes every other line of the block.
  bool ReadBlock(CScriptText& text, CMesh& object, int start, int end);
  void RebuildMesh(CMesh& object);
  // What the command file holds for the object; with `own`, what its model writes (not the
  // block kept as typed).
  static std::vector<std::string> WriteBlockOf(CMesh& object, bool own = false);
  void ReplaceLines(CScriptText& text, int first, int end, const std::vector<std::string>& lines);
  // Keeps line `unread.line` of the block [blockStart, blockEnd) of `object` as typed: laid out
  // in the fixed columns, remembered with the block as read, and logged unless `before` (the
  // lines kept until now) held it already.
  void KeepUnreadLine(CScriptText& text, const CMesh& object, const UnreadValueLine& unread,
                      int blockStart, int blockEnd, const std::vector<KeptLine>& before);

  int objectIndex_ = -1;
  int lastKeyIndex_ = 0;
  CLumavertGUIDoc* document_ = nullptr;
  TextPos trackedPosition_;
  TextPos deletionHint_;
  std::string key_;
  int blockStart_ = 0;
  int blockEnd_ = 0;
  int keyLine_ = -1;
  CStringTable tables_[3];
  CMesh* currentObject_ = nullptr;
  CKeyRegistry* keys_ = nullptr;
  bool objectsChanged_ = false;
  bool headerReplaced_ = false;  // the run took the header anew (ReplaceHeader)
  // The run put the trailer behind the last block, which the line it ran on did not stand in:
  // that block, the trailer's until then, has no object yet.
  bool lastBlockOpened_ = false;
  int unknownKeyLines_ = 0;
  // The text and the objects as the last pairing left them, where it changed nothing (Run):
  // the document's revision tells a change of the objects made anywhere.
  struct Pairing {
    bool known = false;
    std::vector<std::string> lines;
    std::uint64_t revision = 0;
    std::vector<std::pair<const CMesh*, const CModel3D*>> objects;
    static Pairing Of(CScriptText& text, CLumavertGUIDoc& document);
    bool Holds(CScriptText& text, CLumavertGUIDoc& document) const;
    bool operator==(const Pairing&) const = default;
  };
  Pairing pairing_;
  bool trailerTypedOver_ = false;  // the last key line that names no model is QUIT's, typed over
  // The key lines that name no model and open an object's block, as the last StageOne found
  // them: a QUIT line typed over bounds the trailer, no object's block, so that blocks and
  // objects still pair by their order.
  int UnknownBlockKeyLines() const { return unknownKeyLines_ - (trailerTypedOver_ ? 1 : 0); }
  std::vector<KeptLine> kept_;
  std::vector<std::string> reported_;  // the unknown key lines reported so far
};

// The alignment behind the synchronisation: maps every element of the shorter sequence (of
// `shortCount`) to a distinct element of the longer one (of `longCount`), in order, so that as
// many pairs as possible match. Among equally good maps, the unmapped elements of the longer
// sequence lie as close as possible to the run [preferredFirst, preferredFirst + difference).
// Returns, for each element of the shorter sequence, its partner's index.
std::vector<int> AlignSequences(int shortCount, int longCount,
                                const std::function<bool(int, int)>& matches, int preferredFirst);

}  // namespace lumavert::fe

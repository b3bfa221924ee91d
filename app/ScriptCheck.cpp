/*
 * Checks a timeline without playing it: each script command is matched to an effect, its times are
 * tested, and the files it names are decoded and thrown away. CheckTimeline walks the commands and
 * sets the current line in a TimelineCheck, which the parameter rules call back with messages and
 * file names. File verdicts are kept, so a file is decoded once while the lines naming it can each
 * get a finding. The music length is compared last, because a later music event can replace an
 * earlier one. Findings gather in a CheckReport, which is then sorted, printed and turned into the
 * exit status.
 */
#include "app/ScriptCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "app/DemoMain.h"
#include "app/ScriptCheckRules.h"
#include "core/Script.h"
#include "core/ScriptLines.h"
#include "effects/Outline.h"
#include "engine/Scene.h"
#include "engine/SceneStream.h"
#include "music/AudioDecoder.h"
#include "platform/Files.h"
#include "platform/JpegCodec.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "resources/DataFiles.h"
#include "resources/Image.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Letters to change, add or drop to turn one word into the other, ignoring case.
size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the usual distance table is enough: after round i, row[j] is the distance from the
  // first i letters of a to the first j letters of b. "colr" against "color" ends at 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, as the next column needs it as its diagonal.
      size_t above = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      // In order: drop a letter of a, add a letter of b, or change one, which costs nothing when
      // they match.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The effect name closest to a keyword that names none, when one is close.
std::string Suggestion(const std::string& keyword) {
  constexpr size_t kMaxTypos = 2;
  std::string best;
  // One above the limit, so a distance of 2 is still accepted and 3 is not.
  size_t bestDistance = kMaxTypos + 1;
  for (Effect* effect = RegistryHead(); effect; effect = effect->next) {
    size_t distance = EditDistance(keyword, effect->name);
    // The distance must also be below the keyword's length, or a two-letter word could be
    // "corrected" by changing both letters; an empty keyword thus gets no suggestion. On a tie the
    // effect earlier in the registry stays.
    if (distance < bestDistance && distance < keyword.size()) {
      best = effect->name;
      bestDistance = distance;
    }
  }
  return best;
}

// What was found about one data file, looked at once however many lines name it.
struct FileVerdict {
  // While this is false, both texts below stay empty.
  bool found = false;
  std::string problem;  // why it cannot be used; empty when it can
  std::string damage;   // decodable, but damaged
};

FileVerdict JudgePicture(const char* name) {
  FileVerdict verdict;
  int size = 0;
  unsigned char* data = LoadDataFile(name, &size);
  if (!data) return verdict;
  verdict.found = true;
  JpegPicture picture;
  // May still be null after a failed decode, hence the fallback text below.
  const char* error = nullptr;
  if (DecodeJpeg(data, static_cast<size_t>(size), &picture, &error)) {
    if (picture.damage) verdict.damage = picture.damage;
    std::free(picture.pixels);
  } else {
    verdict.problem = error ? error : "not a JPEG";
  }
  std::free(data);
  return verdict;
}

FileVerdict JudgeScene(const char* name) {
  FileVerdict verdict;
  int size = 0;
  unsigned char* data = LoadDataFile(name, &size);
  if (!data) return verdict;
  verdict.found = true;
  auto scene = std::make_unique<Scene>();
  // A negative size counts as empty; cast directly, it would become a huge length.
  SceneStream in(data, size > 0 ? static_cast<size_t>(size) : 0);
  scene->Read(in);
  // The reason comes from the stream, not the scene, and must be taken while the data it reads is
  // still allocated.
  if (!scene->Succeeded()) verdict.problem = in.FailureText();
  scene->Release();
  std::free(data);
  return verdict;
}

FileVerdict JudgeOutline(const char* name) {
  FileVerdict verdict;
  int size = 0;
  unsigned char* data = LoadDataFile(name, &size);
  if (!data) return verdict;
  verdict.found = true;
  // Only whether the parse succeeds matters; the points are dropped.
  std::vector<OutlinePoint> points;
  if (!ParseOutline(data, static_cast<size_t>(size), &points))
    verdict.problem = "it has no points or is shorter than its point count";
  std::free(data);
  return verdict;
}

// The music is opened once (its decode goes no further than its first block):
// its length bounds the timeline.
FileVerdict JudgeMusic(const std::string& path, int* lengthMs) {
  // *lengthMs is written only on success. It is frames times 1000 over the rate: 441000 frames at
  // 44100 a second give 10000 ms, and a rate of 0 or less is refused before the division.
  FileVerdict verdict;
  verdict.found = IsRegularFile(path);
  if (!verdict.found) return verdict;
  DecodedAudio audio;
  if (!DecodeAudioFile(path.c_str(), kOutputRate, kOutputChannels, &audio) || audio.rate <= 0) {
    verdict.problem = "not a sound file this demo can decode";
    return verdict;
  }
  *lengthMs = ClampToInt(static_cast<long long>(audio.Frames() * 1000 / audio.rate));
  return verdict;
}

// Makes one key of spellings that differ in case or slashes: "Pics\\A.JPG" and "pics/a.jpg" share
// a verdict, judged from whichever spelling came first.
std::string KeyOf(const char* name) {
  std::string key;
  for (const char* p = name; *p; ++p) key += *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return key;
}

// Turns the rules' callbacks into findings for the current line. It writes into the caller's
// report, which must outlive it.
class TimelineCheck : public ParameterCheck {
 public:
  explicit TimelineCheck(CheckReport& report) : report_(report) {}

  // To be called before anything is reported for a line, since Add stamps each finding with this
  // number.
  void AtLine(int line) { line_ = line; }

  void Error(const std::string& message) override { Add(FindingLevel::kError, message); }
  void Warning(const std::string& message) override { Add(FindingLevel::kWarning, message); }

  void Picture(const char* name, const char* role) override {
    // A name that NamesAPicture turns down is passed over without a finding.
    if (!NamesAPicture(name)) return;
    Judge(pictures_, name, role, JudgePicture);
  }
  void Scene(const char* name) override { Judge(scenes_, name, "scene file", JudgeScene, FileFault::kAtTheFile); }
  void Outline(const char* name) override { Judge(outlines_, name, "outline", JudgeOutline); }

  void Music(const char* name) override {
    std::string path = name;
    // Only the slashes are evened out; the case is kept, because this is a path on disk and not a
    // data file's name.
    std::replace(path.begin(), path.end(), '\\', '/');
    // The length starts at 0 in its map and stays so if the file cannot be used.
    if (!musicJudged_.count(path)) musicJudged_[path] = JudgeMusic(path, &musicMs_[path]);
    const FileVerdict& verdict = musicJudged_[path];
    if (!verdict.found)
      Error("the music file " + Quoted(name) + " is not found (it is read from its path on disk, never from data/ or " +
            kDataArchive + ")");
    else if (!verdict.problem.empty())
      Error("the music file " + Quoted(name) + " cannot be decoded: " + verdict.problem);
    // Set even for a file that failed, so the length of an earlier, working file is not used in
    // its place.
    musicPath_ = path;  // the last music event is the one heard
  }

  // The length of the music heard, in ms; false when there is none.
  bool MusicLength(int* ms) const {
    // Music sets the path only after filling both maps, so the lookups with at() below always find
    // their entry.
    if (musicPath_.empty()) return false;
    const FileVerdict& verdict = musicJudged_.at(musicPath_);
    if (!verdict.found || !verdict.problem.empty()) return false;
    *ms = musicMs_.at(musicPath_);
    return true;
  }

 private:
  using Verdicts = std::map<std::string, FileVerdict>;

  // Where a file's decoding fault is said: at the script's line, or against
  // the file itself (its fault then has a place in the file).
  enum class FileFault { kAtTheLine, kAtTheFile };

  // The role only words the message and is no part of the key. The tests run from worst to
  // mildest, and one call gives at most one finding.
  void Judge(Verdicts& verdicts, const char* name, const char* role, FileVerdict (*judge)(const char*),
             FileFault fault = FileFault::kAtTheLine) {
    std::string key = KeyOf(name);
    auto found = verdicts.find(key);
    // Only the verdict is remembered; the finding is made again for each line that names the file.
    if (found == verdicts.end()) found = verdicts.emplace(key, judge(name)).first;
    const FileVerdict& verdict = found->second;
    std::string what = std::string("the ") + role + " " + Quoted(name);
    if (!verdict.found)
      Error(what + " is in neither data/ nor " + kDataArchive);
    else if (!verdict.problem.empty() && fault == FileFault::kAtTheFile)
      Add(FindingLevel::kError, verdict.problem, DataFilePath(name));
    else if (!verdict.problem.empty())
      Error(what + " cannot be decoded: " + verdict.problem);
    else if (!verdict.damage.empty())
      Warning(what + " is damaged (" + verdict.damage + "); it shows as far as it decodes");
  }

  // How a data file is named to the user: its loose path, or its place in
  // the archive.
  static std::string DataFilePath(const char* name) {
    std::string loose = FindLooseDataFile(name);
    return loose.empty() ? std::string(kDataArchive) + "/" + name : loose;
  }

  void Add(FindingLevel level, const std::string& message, const std::string& file = "") {
    // A file two events of one line's effect need is said once per line.
    for (const CheckFinding& finding : report_.findings)
      if (finding.line == line_ && finding.message == message && finding.file == file) return;
    report_.findings.push_back(CheckFinding{line_, level, message, file});
  }

  CheckReport& report_;
  int line_ = 0;
  // One map per kind, because the same name can be good as one kind and unusable as another.
  Verdicts pictures_, scenes_, outlines_;
  std::map<std::string, FileVerdict> musicJudged_;
  std::map<std::string, int> musicMs_;
  std::string musicPath_;
};

// Layer, start and end: each must be there and a whole number.
bool CheckTimes(const char* layer, const char* start, const char* stop, ParameterCheck& check) {
  // A missing token ends the test at once, as those after it are missing too and would only repeat
  // the error. A token that is no number lets the loop go on, so one line can report all three.
  bool usable = true;
  const char* names[] = {"layer", "start time", "end time"};
  const char* tokens[] = {layer, start, stop};
  for (int i = 0; i < 3; ++i) {
    if (!tokens[i]) {
      check.Error(std::string("the line has no ") + names[i] + " (an event needs a layer, a start and an end time)");
      return false;
    }
    if (!IsWholeNumber(tokens[i])) {
      check.Error(std::string("the ") + names[i] + " " + Quoted(tokens[i]) + " is not a whole number (read as " +
                  std::to_string(TokenToInt(tokens[i])) + ")");
      usable = false;
    }
  }
  return usable;
}

// An event as the demo keeps it: start, end and layer.
struct CheckedEvent {
  // The line to report at, kept with the end in ms for the comparison with the music.
  int line;
  int end;
};

}  // namespace

// Warnings do not count, so a report holding nothing else still gives exit status 0.
bool CheckReport::HasError() const {
  for (const CheckFinding& finding : findings)
    if (finding.level == FindingLevel::kError) return true;
  return false;
}

CheckReport CheckTimeline() {
  CheckReport report;
  std::string loose = FindLooseDataFile("script.txt");
  report.script = loose.empty() ? std::string(kDataArchive) + "/script.txt" : loose;
  int size = 0;
  unsigned char* data = LoadDataFile("script.txt", &size);
  if (!data || size <= 0) {
    // Covers both cases, as free does nothing with null.
    std::free(data);
    report.script = "data/script.txt";
    report.findings.push_back(CheckFinding{0, FindingLevel::kError,
                                           std::string("no timeline: it is in neither data/ nor ") + kDataArchive +
                                               ", or it is empty"});
    return report;
  }
  // Copied by its length, so the data needs no terminator and can be freed at once.
  std::string script(reinterpret_cast<char*>(data), static_cast<size_t>(size));
  std::free(data);

  // The effects only to know their names; nothing is loaded.
  std::vector<std::unique_ptr<Effect>> effects = CreateEffects();
  TimelineCheck check(report);
  std::vector<CheckedEvent> events;
  std::vector<Effect*> seen;
  for (const ScriptCommand& command : ScriptCommands(script)) {
    check.AtLine(command.line);
    // The tokens point into this writable copy, so it has to last until the parameters are
    // checked.
    std::vector<char> text(command.text.begin(), command.text.end());
    text.push_back('\0');
    char* keyword = NextToken(text.data());
    Effect* effect = keyword ? FindEffect(keyword) : nullptr;
    if (!effect) {
      std::string word = keyword ? keyword : "";
      std::string hint = Suggestion(word);
      check.Error(word.empty() ? "\"@\" without a keyword; the line is skipped"
                               : "unknown keyword " + Quoted(word) + (hint.empty() ? "" : " (did you mean " + Quoted(hint) + "?)"));
      // Without an effect there is no telling what the remaining tokens mean.
      continue;
    }
    // Null continues behind the token before, so these three calls must keep the script's order.
    char* layer = NextToken(nullptr);
    char* start = NextToken(nullptr);
    char* stop = NextToken(nullptr);
    char* params = nullptr;
    if (stop) {
      // The end token's terminator stands where its separator was, so the parameters begin one
      // further: in "pic 1 0 500 a.jpg" they are "a.jpg". When the end time closes the command,
      // that terminator is the last byte, and stepping past it would leave the buffer; params is
      // then an empty text. Without an end time it stays null.
      char* behind = stop + std::strlen(stop);
      char* end = text.data() + text.size() - 1;
      params = behind < end ? behind + 1 : behind;
    }
    if (CheckTimes(layer, start, stop, check)) {
      int startMs = TokenToInt(start);
      int endMs = TokenToInt(stop);
      // Widened before subtracting: 2000000000 minus -2000000000 does not fit an int.
      long long duration = static_cast<long long>(endMs) - startMs;
      // A start below 0 alone is no finding: -500 to 1000 still shows.
      if (duration <= 0)
        check.Warning("the event ends at " + std::to_string(endMs) + " ms, not after its start at " +
                      std::to_string(startMs) + " ms: it never shows");
      else if (endMs <= 0)
        check.Warning("the event ends at " + std::to_string(endMs) + " ms, before the timeline begins: it never shows");
      if (TokenToInt(layer) < 0)
        check.Warning("layer " + std::to_string(TokenToInt(layer)) + " is never drawn (layers count from 0)");
      // Events that never show are left out, so they get no second warning about the music.
      if (duration > 0 && endMs > 0) events.push_back(CheckedEvent{command.line, endMs});
    }
    // Reached with unusable times as well, so one run reports both kinds of mistake.
    CheckEffectParameters(effect->name, params, check);
    // Fixed files belong to the effect, not to the event, so they are checked once and reported at
    // the first line using it.
    if (std::find(seen.begin(), seen.end(), effect) == seen.end()) {
      seen.push_back(effect);
      CheckEffectFixedFiles(effect->name, check);
    }
  }

  int musicMs = 0;
  if (check.MusicLength(&musicMs)) {
    for (const CheckedEvent& event : events) {
      // Ending exactly with the music is fine: with 60000 ms of music, 60000 passes and 60001 is
      // warned about.
      if (event.end <= musicMs) continue;
      check.AtLine(event.line);
      check.Warning("the event runs to " + std::to_string(event.end) + " ms, past the end of the music at " +
                    std::to_string(musicMs) + " ms");
    }
  }
  // The registry links the effects by plain pointers, so it is emptied before they are destroyed
  // on return.
  ClearRegistry();
  // The music warnings were added last; sorting brings them to their lines, and a stable sort
  // keeps the order of discovery within a line.
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
  return report;
}

void PrintReport(const CheckReport& report, std::FILE* out) {
  for (const CheckFinding& finding : report.findings) {
    const char* level = finding.level == FindingLevel::kError ? "error" : "warning";
    // A fault inside a file leads with that file, and the script's line follows in brackets.
    if (!finding.file.empty())
      std::fprintf(out, "%s: %s: %s (named at %s:%d)\n", finding.file.c_str(), level, finding.message.c_str(),
                   report.script.c_str(), finding.line);
    else if (finding.line > 0)
      std::fprintf(out, "%s:%d: %s: %s\n", report.script.c_str(), finding.line, level, finding.message.c_str());
    else
      std::fprintf(out, "%s: %s: %s\n", report.script.c_str(), level, finding.message.c_str());
  }
}

int CheckMain(const std::string& folder) {
  std::string error;
  // This moves the whole process, so the relative paths used afterwards, music included, start
  // from the folder. An empty name stays in the current one.
  if (!folder.empty() && !ChangeDirectory(folder, &error)) {
    std::fprintf(stderr, "quillotrope2: cannot check \"%s\": %s\n", folder.c_str(), error.c_str());
    return 1;
  }
  CheckReport report = CheckTimeline();
  PrintReport(report, stdout);
  return report.HasError() ? 1 : 0;
}

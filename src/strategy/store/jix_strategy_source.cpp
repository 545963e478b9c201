/*
 * Holds a fixed table of fifteen strategy references (id, neutral title, fixed note, whether a
 * link is allowed) and builds what the library shows from it. `decode` checks a configuration file
 * against this table and yields a title and an optional https link per id, and `placeholders`
 * gives the table's own titles with no links. `all` lays either map over the table in table order,
 * and the table alone decides which references may show a link. `ids` and `hasLink` answer from
 * the same table.
 */
#include "strategy/store/jix_strategy_source.hpp"

#include <array>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"

namespace jix::strategy {
namespace {

// The views point at string literals, so a row and every view handed out from it stay valid for
// the whole program.
struct SourceRow {
  std::string_view id;
  std::string_view placeholderTitle;
  std::string_view note;
  bool hasLink;
};

// Library order is this array's order. `findRow` returns the first row with a matching id, and
// `decode` rejects a file unless it names every id here.
constexpr std::array<SourceRow, 15> kSources{{
    {"share-ladder", "玩家分享：階梯式配注",
     "原文是賽特玩家經驗；冷熱、倍率球或近期結果是否能預測派彩並未核實。其他遊戲只沿用自訂局數與注額。", true},
    {"share-tail", "玩家分享：平轉尾刀",
     "原文的未開轉數和返還率是篩選條件，不能證明即將觸發免費局。各遊戲可用資料及玩法不同。", true},
    {"jix-definition", "JIX 條件方案",
     "程式依畫面與完整結果執行紀錄、進度及提醒。路單方案是條件觀察，沒有已驗證的獲利效果。", false},
    {"assistant-tools", "參考：輔助工具公開功能",
     "參考自訂條件與損益提醒的操作概念。JIX "
     "使用自己的已核對紀錄，守護條件也適用雷神；達標顯示提醒，遊戲內的停止與換機由你操作。",
     true},
    {"baccarat-rules", "百家樂規則說明",
     "用於莊、閒、和及和局退回的規則說明。各桌佣金與特殊玩法另依遊戲規則；公開開牌不等於你的下注。", true},
    {"post-guide", "社群貼文", "先前公開串文談固定注額與離場紀律。本次工具無法重新開啟全文；打法效果未驗證。", true},
    {"post-photo", "你提供的社群截圖",
     "作者提出近30天高於96.89%與大獎後換房。這是作者條件；尚無完整對照資料，不能視為下一局訊號。", false},
    {"guide-seth1", "攻略 · 賽特一代",
     "商業攻略提出30局觀察等經驗。只採用可核對的局數紀錄，未採用冷台回補或保證獲利說法。", true},
    {"guide-seth2", "攻略 · 賽特二代",
     "商業攻略談40至50局觀察。50局在JIX指完整付費循環，免費局合併計入；符號訊號尚未驗證。", true},
    {"ukgc-rtp", "監管機構 · RTP", "返還率描述長期派彩；短期結果能否影響機率須看各機台規則，不能直接當成下一局預告。",
     true},
    {"rsg-thor1", "原廠 · 雷神之錘", "原廠機制：消除、倍數與免費遊戲。遊戲規則不等於能預測下一局。", true},
    {"rsg-thor2", "原廠 · 雷神之錘 II", "原廠機制含LuckyStrike、免費遊戲與倍數升級；完整付費循環結束後才計入紀錄。",
     true},
    {"rsg-gods-war", "原廠 · 諸神之戰：雷神VS戰神",
     "15線玩法，可選雷神或賽特模式。兩種模式分開標記，免費局結束並核對餘額後才計入完整紀錄。", true},
    {"atg-seth1", "原廠 · 戰神賽特", "原廠公開玩法。實際讀取仍限已核對的遊戲版本。", true},
    {"atg-seth2", "原廠 · 戰神賽特 2", "原廠公開覺醒免費遊戲、分裂與鎖定倍數機制；未將動畫當成下局訊號。", true},
}};

// A linear search over the rows. It returns nullptr for an id not in the table, which `decode`
// treats as an unknown reference and `hasLink` as no link.
const SourceRow* findRow(std::string_view id) {
  for (const auto& row : kSources) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// Writes the message only when the caller gave a place for it, and always returns false; `decode`
// ignores that value and returns nullopt itself.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// A link the library opens in the user's browser: https only, so a configured value can never
// point the click at a local file or a script URL.
bool acceptableUrl(std::string_view text) {
  // The length is checked before parsing, so an oversized value never reaches the URL parser.
  if (text.size() > JixStrategySourceLinks::kMaxUrlBytes) return false;
  const auto url = platform::Url::parse(text);
  // A URL carrying a user or password part is also refused.
  return url && url->scheme == "https" && !url->host.empty() && !url->user && !url->password;
}

}  // namespace

// Every reference gets its table title and no link, so `all` over this map shows the table
// exactly.
JixStrategySourceLinks JixStrategySourceLinks::placeholders() {
  JixStrategySourceLinks links;
  for (const auto& row : kSources)
    links.byID.emplace(std::string(row.id), JixStrategySourceLink{std::string(row.placeholderTitle), std::nullopt});
  return links;
}

// Any failed check rejects the whole file: the first failure writes one message starting "strategy
// sources:", and no partial map is returned. Reader failures arrive as DecodeError and are caught
// at the end.
std::optional<JixStrategySourceLinks> JixStrategySourceLinks::decode(std::string_view json, std::string* error) {
  platform::json::ParseError parseError;
  const auto value = platform::json::parse(json, kMaxFileBytes, &parseError);
  if (!value) {
    fail(error, "strategy sources: " + parseError.reason);
    return std::nullopt;
  }
  try {
    const platform::json::ObjectReader root(*value);
    if (const auto unknown = root.unknownKeys({"schema", "sources"}); !unknown.empty()) {
      fail(error, "strategy sources: unknown key " + unknown.front());
      return std::nullopt;
    }
    // Only schema 1 is accepted; any other number rejects the file.
    if (root.requireInt("schema") != 1) {
      fail(error, "strategy sources: unsupported schema");
      return std::nullopt;
    }
    const platform::json::ObjectReader sources(root.requireObject("sources"));
    JixStrategySourceLinks links;
    // Each key must be a table id. Entries are checked in the order the object yields them, and
    // the first bad one names the error.
    for (const auto& [id, entry] : sources.object().items()) {
      const SourceRow* row = findRow(id);
      if (!row) {
        fail(error, "strategy sources: unknown reference " + id);
        return std::nullopt;
      }
      const platform::json::ObjectReader reader(entry);
      if (const auto unknown = reader.unknownKeys({"title", "url"}); !unknown.empty()) {
        fail(error, "strategy sources: " + id + ": unknown key " + unknown.front());
        return std::nullopt;
      }
      auto title = reader.requireString("title");
      if (title.empty() || title.size() > kMaxTitleBytes || !platform::text::isValidUtf8(title)) {
        fail(error, "strategy sources: " + id + ".title");
        return std::nullopt;
      }
      auto url = reader.optionalString("url");
      // A url on a reference whose row forbids links rejects the file rather than being dropped.
      // An absent url stays nullopt.
      if (url && (!row->hasLink || !acceptableUrl(*url))) {
        fail(error, "strategy sources: " + id + ".url");
        return std::nullopt;
      }
      links.byID.emplace(id, JixStrategySourceLink{std::move(title), std::move(url)});
    }
    // The file is rejected unless it covers every row. For example, a file listing fourteen of the
    // fifteen ids fails here, naming the missing one.
    for (const auto& row : kSources) {
      if (!links.byID.contains(row.id)) {
        fail(error, "strategy sources: missing reference " + std::string(row.id));
        return std::nullopt;
      }
    }
    return links;
  } catch (const platform::json::DecodeError& decodeError) {
    fail(error, std::string("strategy sources: ") + decodeError.what());
    return std::nullopt;
  }
}

// A row missing from `links` keeps its placeholder title and gets no link. For a row that forbids
// links, any url in the map is ignored, even in a map that `decode` did not build.
std::vector<JixStrategySource> JixStrategySource::all(const JixStrategySourceLinks& links) {
  std::vector<JixStrategySource> sources;
  sources.reserve(kSources.size());
  for (const auto& row : kSources) {
    JixStrategySource source{std::string(row.id), std::string(row.placeholderTitle), std::string(row.note),
                             std::nullopt};
    if (const auto found = links.byID.find(row.id); found != links.byID.end()) {
      source.title = found->second.title;
      if (row.hasLink) source.url = found->second.url;
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

const std::vector<std::string_view>& JixStrategySource::ids() {
  // Built once, on the first call. The views point into the table's literals, so the list never
  // dangles.
  static const std::vector<std::string_view> list = [] {
    std::vector<std::string_view> result;
    for (const auto& row : kSources) result.push_back(row.id);
    return result;
  }();
  return list;
}

bool JixStrategySource::hasLink(std::string_view id) {
  const SourceRow* row = findRow(id);
  return row && row->hasLink;
}

}  // namespace jix::strategy

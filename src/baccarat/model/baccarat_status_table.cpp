/*
 * Maps a status code to its stage text: 107 and 110 share one text, as do 106 and 112, and any
 * other code gives nothing.
 */
#include "baccarat/model/baccarat_status_table.hpp"

namespace jix::baccarat {

std::optional<std::string_view> BaccaratStatusTable::stage(int code) {
  switch (code) {
    case 0: return "等待新局";
    case 100: return "開始新局";
    case 101: return "投注中";
    case 102: return "本局取消";
    case 103: return "停止投注";
    case 104: return "洗牌中";
    case 105: return "桌台關閉";
    case 106: return "開牌中";
    case 107: return "結果已公布";
    case 108: return "桌台開啟";
    case 109: return "荷官離桌";
    case 110: return "結果已公布";
    case 112: return "開牌中";
    default: return std::nullopt;
  }
}

}  // namespace jix::baccarat

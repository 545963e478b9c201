/*
 * Maps each candidate availability state to the button label and to the sentence that explains it.
 * Both functions switch over every enumerator and return an empty view only for a value outside
 * the enumeration.
 */
#include "baccarat/model/baccarat_candidate_availability.hpp"

namespace jix::baccarat {

std::string_view label(BaccaratCandidateAvailability availability) {
  switch (availability) {
    case BaccaratCandidateAvailability::ready: return "設為候選";
    case BaccaratCandidateAvailability::missing: return "等待資料";
    case BaccaratCandidateAvailability::disconnected: return "等待連線";
    case BaccaratCandidateAvailability::stale: return "等待更新";
    case BaccaratCandidateAvailability::review: return "結果待核對";
    case BaccaratCandidateAvailability::cancelled: return "本局取消";
    case BaccaratCandidateAvailability::shuffling: return "洗牌中";
    case BaccaratCandidateAvailability::closed: return "桌台關閉";
    case BaccaratCandidateAvailability::dealerAway: return "荷官離桌";
  }
  // Reached only for a value cast into the enum outside its named members, because every
  // enumerator returns inside the switch.
  return "";
}

std::string_view explanation(BaccaratCandidateAvailability availability) {
  switch (availability) {
    case BaccaratCandidateAvailability::ready: return "確認後只會儲存候選桌台。";
    case BaccaratCandidateAvailability::missing: return "等待桌台資料。";
    case BaccaratCandidateAvailability::disconnected: return "連線恢復後才能選擇。";
    case BaccaratCandidateAvailability::stale: return "桌台更新後才能選擇。";
    case BaccaratCandidateAvailability::review: return "結果核對完成後才能選擇。";
    // The four table-state cases share one explanation, while each keeps its own label.
    case BaccaratCandidateAvailability::cancelled:
    case BaccaratCandidateAvailability::shuffling:
    case BaccaratCandidateAvailability::closed:
    case BaccaratCandidateAvailability::dealerAway: return "桌台恢復後才能選擇。";
  }
  return "";
}

}  // namespace jix::baccarat

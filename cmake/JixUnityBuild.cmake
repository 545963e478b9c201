# Unity builds (CMAKE_UNITY_BUILD, set by the test presets): most of a file's compile time goes into
# the standard library, nlohmann-json, GoogleTest and gtkmm and into the templates they instantiate,
# so compiling a few dozen neighbouring files as one translation unit does that work once for all of
# them. A file joins its neighbours only when nothing in it clashes with theirs: a file listed here
# defines, at namespace scope, a helper or constant whose name a neighbour also uses, and is compiled
# on its own. A new clash shows as a redefinition error in a Unity/unity_<n>_cxx.cxx file; rename
# the helper or add its file here.
set(JIX_UNITY_EXCLUDED
  src/app/browser_session_refresh.cpp
  src/app/browser_session_room_switch.cpp
  src/app/browser_session_t9.cpp
  src/automation/jix_feature_auto_coordinator.cpp
  src/automation/jix_slot_auto_coordinator.cpp
  src/baccarat/model/baccarat_candidate_availability.cpp
  src/baccarat/model/t9_shoe_audit_storage.cpp
  src/baccarat/store/jix_t9_legacy_qa_script.cpp
  src/baccarat/store/jix_t9_legacy_qa_video_script.cpp
  src/baccarat/store/jix_t9_qa_video_recovery_policy.cpp
  src/baccarat/store/jix_t9_stage_approval.cpp
  src/baccarat/store/jix_t9_stage_script.cpp
  src/platform/http_client.cpp
  src/platform/uuid.cpp
  src/slots/pages/jix_visual_round_history_view.cpp
  src/slots/stores/room_scout_store.cpp
  src/slots/stores/room_scout_store_thor.cpp
  src/slots/stores/rsg_round_formats.cpp
  src/slots/stores/rsg_round_store.cpp
  src/slots/stores/rsg_round_store_files.cpp
  src/strategy/engine/jix_strategy_evaluator.cpp
  src/symbols/slot_symbol_store_receive.cpp
  tests/app/browser_session_refresh_test.cpp
  tests/app/browser_session_room_switch_test.cpp
  tests/app/browser_session_t9_test.cpp
  tests/automation/jix_atg_auto_history_gate_test.cpp
  tests/automation/jix_baccarat_auto_coordinator_test.cpp
  tests/automation/jix_baccarat_auto_executor_test.cpp
  tests/automation/jix_feature_auto_executor_test.cpp
  tests/automation/jix_seth2_history_recovery_test.cpp
  tests/automation/jix_slot_auto_coordinator_test.cpp
  tests/automation/jix_slot_auto_executor_test.cpp
  tests/baccarat/model/baccarat_math_test.cpp
  tests/baccarat/model/baccarat_observation_summary_test.cpp
  tests/baccarat/model/baccarat_odds_test.cpp
  tests/baccarat/model/baccarat_priority_selection_test.cpp
  tests/baccarat/model/baccarat_radar_reading_test.cpp
  tests/baccarat/store/baccarat_guide_journal_test.cpp
  tests/baccarat/store/baccarat_store_test.cpp
  tests/baccarat/store/jix_baccarat_budget_config_test.cpp
  tests/baccarat/store/jix_baccarat_budget_session_test.cpp
  tests/baccarat/store/jix_baccarat_ladder_journal_test.cpp
  tests/baccarat/store/jix_baccarat_ladder_rule_test.cpp
  tests/baccarat/store/jix_baccarat_ladder_run_test.cpp
  tests/baccarat/store/jix_baccarat_manual_bet_test.cpp
  tests/baccarat/store/jix_t9_legacy_qa_script_test.cpp
  tests/baccarat/store/jix_t9_legacy_qa_video_script_test.cpp
  tests/baccarat/store/jix_t9_provider_probe_test.cpp
  tests/baccarat/store/jix_t9_qa_video_recovery_policy_test.cpp
  tests/baccarat/store/jix_t9_stage_script_test.cpp
  tests/browser/jix_symbol_refresh_script_test.cpp
  tests/browser/reader_bootstrap_test.cpp
  tests/e2e/external_baccarat_engine_test.cpp
  tests/e2e/hostile_page_engine_test.cpp
  tests/e2e/reader_modules_engine_test.cpp
  tests/e2e/room_reader_engine_test.cpp
  tests/e2e/room_switch_engine_test.cpp
  tests/e2e/rsg_quote_and_art_engine_test.cpp
  tests/e2e/slot_reader_modules_engine_test.cpp
  tests/e2e/t9_legacy_reader_engine_test.cpp
  tests/e2e/third_slot_reader_engine_test.cpp
  tests/js/reader_modules_test.cpp
  tests/js/room_reader_test.cpp
  tests/platform/files_test.cpp
  tests/platform/json_test.cpp
  tests/radar/client/cloud_radar_stream_transport_test.cpp
  tests/radar/client/jix_room_switch_store_test.cpp
  tests/slots/pages/jix_visual_round_history_view_test.cpp
  tests/slots/pages/rsg_game_radar_model_test.cpp
  tests/slots/pages/rsg_game_radar_view_test.cpp
  tests/slots/stores/public_assets_store_test.cpp
  tests/slots/stores/rsg_round_store_test.cpp
  tests/slots/stores/rsg_source_policy_test.cpp
  tests/strategy/engine/jix_strategy_context_factory_test.cpp
  tests/strategy/engine/jix_strategy_store_test.cpp
  tests/strategy/engine/slot_plan_drafts_test.cpp
  tests/strategy/pages/strategy_plan_model_test.cpp
)

# Marks the excluded files of this directory's targets (source properties are per directory).
function(jix_unity_exclusions)
  set(paths)
  foreach(file IN LISTS JIX_UNITY_EXCLUDED)
    list(APPEND paths "${PROJECT_SOURCE_DIR}/${file}")
  endforeach()
  if(paths)
    set_source_files_properties(${paths} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

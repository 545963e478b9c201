# Unity builds (CMAKE_UNITY_BUILD, set by the test and release presets): most of a file's compile
# time goes into the standard library, nlohmann-json, GoogleTest and gtkmm and into the templates
# they instantiate, so compiling neighbouring files as one translation unit does that work once for
# all of them. Neighbours share a namespace, so a helper or constant at namespace scope (anonymous
# namespaces included) whose name a neighbour also uses breaks the batch with a redefinition error
# in a Unity/unity_<group>_cxx.cxx file: rename the helper, or list its file here.
#
# Files that clash with a neighbour of their own folder join a batch of files from other folders,
# whose names live in other namespaces.
set(JIX_UNITY_ACROSS_FOLDERS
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
  src/platform/uuid.cpp
  src/companion/jix_visual_round_history_view.cpp
  src/slots/store/room_scout_store.cpp
  src/slots/store/room_scout_store_thor.cpp
  src/slots/store/rsg_round_formats.cpp
  src/slots/store/rsg_round_store.cpp
  src/slots/store/rsg_round_store_files.cpp
  src/strategy/store/jix_strategy_evaluator.cpp
  src/symbols/store/slot_symbol_store_receive.cpp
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
  tests/js/reader_modules_test.cpp
  tests/js/room_reader_test.cpp
  tests/platform/files_test.cpp
  tests/platform/json_test.cpp
  tests/radar/store/cloud_radar_stream_transport_test.cpp
  tests/radar/store/jix_room_switch_store_test.cpp
  tests/companion/jix_visual_round_history_view_test.cpp
  tests/companion/rsg_game_radar_model_test.cpp
  tests/companion/rsg_game_radar_view_test.cpp
  tests/slots/store/public_assets_store_test.cpp
  tests/slots/store/rsg_round_store_test.cpp
  tests/slots/store/rsg_source_policy_test.cpp
  tests/strategy/store/jix_strategy_context_factory_test.cpp
  tests/strategy/store/jix_strategy_store_test.cpp
  tests/strategy/store/slot_plan_drafts_test.cpp
  tests/strategy/pages/strategy_plan_model_test.cpp
)
# Files that clash even there are compiled on their own.
set(JIX_UNITY_ALONE
  src/baccarat/store/jix_t9_stage_script.cpp
  src/platform/http_client.cpp
  tests/e2e/hostile_page_engine_test.cpp
  tests/e2e/reader_modules_engine_test.cpp
  tests/e2e/room_reader_engine_test.cpp
  tests/e2e/room_switch_engine_test.cpp
  tests/e2e/rsg_quote_and_art_engine_test.cpp
  tests/e2e/slot_reader_modules_engine_test.cpp
  tests/e2e/t9_legacy_reader_engine_test.cpp
  tests/e2e/third_slot_reader_engine_test.cpp
)

# Puts the sources of `target` into batches: consecutive files of the target in batches of
# CMAKE_UNITY_BUILD_BATCH_SIZE (set by the presets), the files of JIX_UNITY_ACROSS_FOLDERS spread
# over batches of their own so that files of one folder land in different batches, those of
# JIX_UNITY_ALONE in none. Source properties belong to the directory, so call this where the target
# is made. The batches follow the order of the target's sources (sorted, as file(GLOB) lists them).
function(jix_unity_batches target)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set(size ${CMAKE_UNITY_BUILD_BATCH_SIZE})
  if(NOT size)
    set(size 8)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(ordinary)
  set(across)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(absolute "${source}" ABSOLUTE)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${absolute}")
    if(relative IN_LIST JIX_UNITY_ALONE)
      continue()
    elseif(relative IN_LIST JIX_UNITY_ACROSS_FOLDERS)
      list(APPEND across "${absolute}")
    else()
      list(APPEND ordinary "${absolute}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(index 0)
  foreach(source IN LISTS ordinary)
    math(EXPR batch "${index} / ${size}")
    set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${batch}")
    math(EXPR index "${index} + 1")
  endforeach()
  list(LENGTH across count)
  if(count GREATER 0)
    # Half-size batches: a folder's files go round the batches, so a batch holds few of any folder.
    math(EXPR batches "(${count} * 2 + ${size} - 1) / ${size}")
    list(SORT across)
    set(index 0)
    foreach(source IN LISTS across)
      math(EXPR batch "${index} % ${batches}")
      set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "across_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
endfunction()

# A batch also hides a file that uses a name its own includes never declare, as long as a file
# before it in the batch includes the declaration; the development preset, which compiles each file
# alone, then fails. `jix_sources_alone` (built by CI) parses every file of the targets given here
# on its own, as that preset compiles it: with the target's flags and precompiled headers, without
# generating code (-fsyntax-only), which costs a fraction of compiling. Call this where the target
# is made, once its sources, flags and libraries are set.
function(jix_sources_alone target)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  if(NOT TARGET jix_sources_alone)
    add_custom_target(jix_sources_alone)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  add_library(${target}_alone OBJECT EXCLUDE_FROM_ALL ${sources})
  set_target_properties(${target}_alone PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${target}_alone PRIVATE ${libraries})
  target_include_directories(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only)
  target_precompile_headers(${target}_alone REUSE_FROM ${target})
  add_dependencies(jix_sources_alone ${target}_alone)
endfunction()

# A program that makes an in-place list run over the store files it is given, for the tests
# that kill it or end it with a signal in the middle of its run.
add_executable(vt_run_child ${CMAKE_CURRENT_LIST_DIR}/child/in_place_run_child.cpp)
target_link_libraries(vt_run_child PRIVATE vt_options vt_program vt_own_instance_guard vt_msgstore)

vt_add_layer_tests(signals vt_msgstore vt_sample_store SQLite::SQLite3)
target_compile_definitions(tests_signals PRIVATE VT_RUN_CHILD="$<TARGET_FILE:vt_run_child>")
add_dependencies(tests_signals vt_run_child)

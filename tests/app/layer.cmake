# The scripted prompts are shared by every layer's tests that drive pages.
target_sources(vt_test_main PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common/scripted_prompts.cpp)
vt_add_layer_tests(app vt_program vt_own_instance_guard)

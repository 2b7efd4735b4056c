vt_add_layer_tests(com vt_com vt_fake_dispatch)

vt_add_layer_tests(engine vt_program)

// Store wrappers.

// Message-property interface.

; help: command topics by name, abbreviation and topic, registers, tables
help copy
help co
help assemble
help pc
help periph
help macros
help nothing
help port

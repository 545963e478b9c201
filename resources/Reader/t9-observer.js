// Placeholder until the real reader arrives: the T9 table observer; posts nothing.

// Placeholder until the real reader arrives: the RSG round ledger's helpers; posts nothing.

// Placeholder until the real reader arrives: the slot ledger's helpers for the slot reader; posts nothing.

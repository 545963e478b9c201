// Placeholder until the real reader arrives: the Power-of-Thor display reader; posts nothing.

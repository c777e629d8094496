// Links every system library the programs link and does nothing else: the
// open-source notice reads its DT_NEEDED entries before the programs exist.
int main() { return 0; }

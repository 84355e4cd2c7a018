#include "pinyin.h"

#include "gbk.h"

#include <QByteArray>

namespace {

// First level of GB2312 (rows B0-D7) is ordered by pronunciation: each letter's codes start here.
struct LetterStart
{
    unsigned short code;
    char letter;
};
constexpr LetterStart kFirstLevelStarts[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

// Rows that lie wholly inside one letter's range: the trail byte is not looked at.
char WholeRowLetter(unsigned char lead)
{
    switch (lead) {
    case 0xB1:
        return 'B';
    case 0xB3:
        return 'C';
    case 0xB5:
        return 'D';
    case 0xBA:
        return 'H';
    case 0xBC:
    case 0xBD:
    case 0xBE:
        return 'J';
    case 0xC1:
        return 'L';
    case 0xC3:
        return 'M';
    case 0xC7:
        return 'Q';
    case 0xC9:
    case 0xCA:
        return 'S';
    case 0xCC:
        return 'T';
    case 0xCF:
    case 0xD0:
        return 'X';
    case 0xD2:
    case 0xD3:
        return 'Y';
    case 0xD5:
    case 0xD6:
    case 0xD7:
        return 'Z';
    default:
        return 0;
    }
}

// Second level (rows D8-F7) is ordered by radical, so every code has its own entry: 94 per row,
// for trail bytes A1-FE. '_' marks the codes whose initial is a space.
constexpr const char* kSecondLevel[32] = {
    "CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG", // D8
    "TTNJJEYKKZYTCJNMCYLQLYPYQFQRPZSLWBTGKJFYXJWZLTBNCXJJJJZXDTTSQZYCDXXHGCKBPHFFSSYYBGMXLPBYLLLHLX", // D9
    "SPZMYJHSOJNGHDZQYKLGJHXGQZHXQGKEZZWYSCSCJXYEYXADZPMDSSMZJZQJYZCDJEWQJBDZBXGZNZCPWHKXHQKMWFBPBY", // DA
    "DTJZZKQHYLYGXFPTYJYYZPSZLFCHMQSHGMXXSXJJSDCSBBQBEFSJYHXWGZKPYLQBGLDLCCTNMAYDDKSSNGYCSGXLYZAYBN", // DB
    "PTSDKDYLHGYMYLCXPYCJNDQJWXQXFYYFJLEJBZRXCCQWQQSBZKYMGPLBMJRQCFLNYMYQMSQYRBCJTHZTQFRXQHXMJJCJLX", // DC
    "QGJMSHZKBSWYEMYLTXFSYDSGLYCJQXSJNQBSCTYHBFTDCYZDJWYGHQFRXWCKQKXEBPTLPXJZSRMEBWHJLBJSLYYSMDXLCL", // DD
    "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMCYKLDYXZPWLGGSMTCFPAJJZYLJTYANJGBJPLQGDZYQYAXBKYSECJSZNSLYZH", // DE
    "ZXLZCGHPXZHZNYTDSBCJKDLZAYFMYDLEBBGQYZKXGLDNDNYSKJSHDLYXBCGHXYPKDQMMZNGMMCLGWZSZXZJFZNMLZZTHCS", // DF
    "YDBDLLSCDDNLKJYKJSYCJLKOHQASDKNHCSGANHDAASHTCPLCPQYBSDMPJLPCJOQLCDHJJYSPRCHNKNNLHLYYQYHWZPTCZG", // E0
    "WWMZFFJQQQQYXACLBHKDJXDGMMYDJXZLLSYGXGKJRYWZWYCLZMSSJZLDBYDCPCXYHLXCHYZJQSQQAGMNYXPFRKSSBJLYXY", // E1
    "SYGLNSCMHCWWMNZJJLXXHCHSYD_CTXRYCYXBYHCSMXJSZNPWGPXXTAYBGAJCXLYSDCCWZOCWKCCSBNHCPDYZNFCYYTYCKX", // E2
    "KYBSQKKYTQQXFCWCHCYKELZQBSQYJQCCLMTHSYWHMKTLKJLYCXWHEQQHTQHZPQSQSCFYMMDMGBWHWLGSLLYSDLMLXPTHMJ", // E3
    "HWLJZYHZJXHTXJLHXRSWLWZJCBXMHZQXSDZPMGFCSGLSXYMJSHXPJXWMYQKSMYPLRTHBXFTPMHYXLCHLHLZYLXGSSSSTCL", // E4
    "SLDCLRPBHZHXYYFHBBGDMYCNQQWLQHJJZYWJZYEJJDHPBLQXTQKWHLCHQXAGTLXLJXMSLXHTZKZJECXJCJNMFBYCSFYWYB", // E5
    "JZGNYSDZSQYRSLJPCLPWXSDWEJBJCBCNAYTWGMPABCLYQPCLZXSBNMSGGFNZJJBZSFZYNDXHPLQKZCZWALSBCCJXJYZHWK", // E6
    "YPSGXFZFCDKHJGXDLQFSGDSLQWZKXTMHSBGZMJZRGLYJBPMLMSXLZJQQHZSJCZYDJWBMJKLDDPMJEGXYHYLXHLQYQHKYCW", // E7
    "CJMYYXNATJHYCCXZPCQLBZWWYTWBQCMLPMYRJCCCXFPZNZZLJPLXXYZTZLGDLDCKLYRLZGQTGJHHGJLJAXFGFJZSLCFDQZ", // E8
    "LCLGJDJCSNCLLJPJQDCCLCJXMYZFTSXGCGSBRZXJQQCTZHGYQTJQQLZXJYLYLBCYAMCSTYLPDJBYREGKJZYZHLYSZQLZNW", // E9
    "CZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYGHZMYCNQSYCYHBHGXKAMTXYXNBSKYZZGJZLQJDFCJXDYGJQJJPMGWGJJJPKQSB", // EA
    "GBMMCJSSCLPQPDXCDYYKYWCJDDYYGYWRHJRTGZNYQLDKLJSZZGZQZJGDYKSHPZMTLCPWNJAFYZDJCNMWESCYGLBTZCGMSS", // EB
    "LLYXQSXSBSJSBBGGGHFJLYPMZJNLYYWDQSHZXTYYWHMCYHYWDBXBTLMSYYYFSXJCSDXXLHJHF_SXZQHFZMZCZTQCXZXRTT", // EC
    "DJHNNYZQQMNQDMMGLYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCZJDXBZGSQQDDJCMBKZFFXMKDMDSYYSZCMLJDSYN", // ED
    "SPRSKMKMPCKLGDBQTFZSWTFGGLYPLLJZHGJJGYPZLTCSMCNBTJBQFKTHBYZGKPBBYMTDSSXTBNPDKLEYCJNYCDYKZDDHQH", // EE
    "SDZSCTARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSECSHALQFMMGJNLYJBBTMLYZXDCJPLDLPCQDHZYCBZSCZBZMSLJFLKR", // EF
    "ZJSNFRGJHXPDHYJYBZGDLJCSEZGXLBLHYXTWMABCHECMWYJYZLLJJYHLGBDJLSLYGKDZPZXJYYZLWCXSZFGWYYDLYHCLJS", // F0
    "CMBJHBLYZLYCBLYDPDQYSXQZBYTDKYYJYYCNRJMPDJGKLCLJBCTBJDDBBLBLCZQRPPXJCGLZCSHLTOLJNMDDDLNGKAQHQH", // F1
    "JHYKHEZNMSHRP_QQJCHGMFPRXHJGDYCHGHLYRZQLCYQJNZSQTKQJYMSZSWLCFQQQXYFGGYPTQWLMCRNFKKFSYYLQBMQAMM", // F2
    "MYXCTPSHCPTXXZZSMPHPSHMCLMLDQFYQXSZYJDJJZZHQPDSZGLSTJBCKBXYQZJSGPSXQZQZRQTBDKYXZKHHGFLBCSMDLDG", // F3
    "DZDBLZYYCXNNCSYBZBFGLZZXSWMSCCMQNJQSBDQSJTXXMBLTXZCLZSHZCXRQJGJYLXZFJPHYXZQQYDFQJJLZZNZJCDGZYG", // F4
    "CTXMZYSCTLKPHTXHTLBJXJLXSCDQXCBBTJFQZFSLTJBTKQBXXJJLJCHCZDBZJDCZJDCPRNPQCJPFCZLCLZXBDMXMPHJSGZ", // F5
    "GSZZQLYLWTJPFSYASMCJBTZYYCWMYTCSJJLQCQLWZMALBXYFBPNLSFHTGJWEJJXXGLLJSTGSHJQLZFKCGNNDSZFDEQFHBS", // F6
    "AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZMQASLDCYXYQDLQCAFYWYXQHZ", // F7
};

} // namespace

unsigned char GbkCharInitial(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xB0 && lead <= 0xD7) {
        if (const char whole = WholeRowLetter(lead))
            return static_cast<unsigned char>(whole);
        if (trail < 0xA1 || trail > 0xFE)
            return 0;
        const unsigned code = lead * 256u + trail;
        if (code == 0xB2CE) // 参 is read shen here, not can
            return 'S';
        char letter = 0;
        for (const LetterStart& start : kFirstLevelStarts) {
            if (code < start.code)
                break;
            letter = start.letter;
        }
        return static_cast<unsigned char>(letter);
    }
    if (lead >= 0xD8 && lead <= 0xF7) {
        if (trail < 0xA1 || trail > 0xFE)
            return 0;
        const char entry = kSecondLevel[lead - 0xD8][trail - 0xA1];
        return static_cast<unsigned char>(entry == '_' ? ' ' : entry);
    }
    return 0;
}

QString PinyinInitials(const QString& name)
{
    const QByteArray bytes = Gbk::encode(name);
    if (bytes == QByteArrayLiteral("\xD6\xD8\xC7\xEC")) // 重庆: 重 would give Z
        return QStringLiteral("CQ");

    QByteArray initials;
    initials.reserve(bytes.size());
    qsizetype i = 0;
    while (bytes.size() - i >= 2) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Every GBK lead byte (81-FE) starts a double-byte character. Taking the GBK extension rows
        // 81-9F one byte at a time would put a trail byte into the initials and read the next
        // character from the wrong byte (埇桥区 would lose the letters of 桥区).
        if (byte >= 0x81) {
            if (const unsigned char letter = GbkCharInitial(byte, static_cast<unsigned char>(bytes[i + 1])))
                initials.append(static_cast<char>(letter));
            i += 2;
        } else {
            initials.append(static_cast<char>(byte));
            ++i;
        }
    }
    if (i < bytes.size())
        initials.append(bytes[i]);
    initials.removeIf([](char c) { return c == '[' || c == ']'; });
    // One character per byte, so the length of a key counts bytes like the initials it is compared with.
    return QString::fromLatin1(initials);
}

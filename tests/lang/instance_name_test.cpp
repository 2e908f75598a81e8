// Instance names (kind 1): base name, one postfix code text per argument and
// the identifier table.
#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using InstanceName = ResultsTest;

// 'a[((...(1)...))]' with depth parentheses.
std::string nested(int depth) {
  // Builds an instance name whose single argument is 1 inside depth pairs of parentheses; depth 2
  // gives a[((1))].
  return "a[" + std::string(static_cast<size_t>(depth), '(') + "1" +
         std::string(static_cast<size_t>(depth), ')') + "]";
}

// Each row is parsed as kind 1 from reset results. check compares the base name, parameter codes,
// identifier table and exact output, and expects parse_code untouched. A newline is echoed as
// Return Sign recognized, while a carriage return is echoed as it is.
TEST_F(InstanceName, Table) {
  // Each argument becomes a postfix code: #;n is a number, %;NN is the two-digit table index of an
  // identifier and &;NN an angle-bracketed one. Operators and functions follow their operands as
  // one character; for a[1+b], b is identifier 00, so the code is #;1;%;00;+. A bare <w> succeeds
  // and enters w but writes no base name. In the s[n,m] rows, parse_string renumbers from 0, while
  // parse_string_keep continues after n and m, so m+1 becomes %;01;#;1;+.
  const std::vector<NameCase> cases = {
      // Typical names.
      {"add", 1, "add", {}, {}},
      {"a[1+b]", 1, "a", {"#;1;%;00;+"}, {"b"}},
      {"a[x,x,y]", 1, "a", {"%;00", "%;00", "%;01"}, {"x", "y"}},
      {"cnt[LOWER((n+1)/2),n>=4]", 1, "cnt", {"%;00;#;1;+;#;2;/;d", "%;00;#;4;w"}, {"n"}},
      {"reg[w*2^k-1,<t>,max(w,8)%3]", 1, "reg",
       {"%;00;#;2;%;01;^;*;#;1;-", "&;02", "%;00;#;8;a;#;3;m"}, {"w", "k", "t"}},
      {"<w>", 1, kPrevious, {}, {"w"}},
      {":x[:y]", 1, ":x", {"%;00"}, {":y"}},
      {":", 1, ":", {}, {}},
      // Every operator, function and grouping.
      {"a[1==2,1!=2,1<2,1>2,1<=2,1>=2]", 1, "a",
       {"#;1;#;2;e", "#;1;#;2;n", "#;1;#;2;s", "#;1;#;2;g", "#;1;#;2;v", "#;1;#;2;w"}, {}},
      {"a[1-2-3,1<2<3]", 1, "a", {"#;1;#;2;-;#;3;-", "#;1;#;2;s;#;3;s"}, {}},
      {"a[2*3%4/5,1+2*3,(1+2)*3]", 1, "a",
       {"#;2;#;3;*;#;4;m;#;5;/", "#;1;#;2;#;3;*;+", "#;1;#;2;+;#;3;*"}, {}},
      {"a[Upper(x),Log(8),Sqrt(9),Min(1,2),lower(y),UPPER(1<2)]", 1, "a",
       {"%;00;u", "#;8;l", "#;9;q", "#;1;#;2;i", "%;01;d", "#;1;#;2;s;u"}, {"x", "y"}},
      {"a[a^LOWER(b),2^(3),(a^b)^c]", 1, "a",
       {"%;00;%;01;d;^", "#;2;#;3;^", "%;00;%;01;^;%;02;^"}, {"a", "b", "c"}},
      {"a[x,<x>]", 1, "a", {"%;00", "&;00"}, {"x"}},
      {"a[<x> ==1,<x><1,(<x>)+1,max(<x>,1)]", 1, "a",
       {"&;00;#;1;e", "&;00;#;1;s", "&;00;#;1;+", "&;00;#;1;a"}, {"x"}, " "},
      {"a[0007]", 1, "a", {"#;0007"}, {}},
      {"LoWeR[lowerx]", 1, "LoWeR", {"%;00"}, {"lowerx"}},
      // Syntax errors: silent, and what was written before stays.
      {"", 0, kPrevious, {}, {}},
      {"  ", 0, kPrevious, {}, {}, "  "},
      {"a[]", 0, kPrevious, {}, {}},
      {"[1]", 0, kPrevious, {}, {}},
      {"a[1,]", 0, kPrevious, {"#;1"}, {}},
      {"a[,1]", 0, kPrevious, {}, {}},
      {"a[[1]]", 0, kPrevious, {}, {}},
      {"a[1][2]", 0, "a", {"#;1"}, {}},
      {"LOWER", 0, kPrevious, {}, {}},
      {"lower[1]", 0, kPrevious, {}, {}},
      {"a[lower]", 0, kPrevious, {}, {}},
      {"a[max(1,2,3)]", 0, kPrevious, {}, {}},
      {"a[a^b^c]", 0, kPrevious, {"%;00;%;01;^"}, {"a", "b"}},
      {"a[-1]", 0, kPrevious, {}, {}},
      {"a:b", 0, "a", {}, {}},
      {"x[1,2", 0, kPrevious, {"#;1", "#;2"}, {}},
      {"a b", 0, "a", {}, {}, " "},
      {"a@", 0, "a", {}, {}},
      {"@", 0, kPrevious, {}, {}},
      {"a[1]x", 0, "a", {"#;1"}, {}},
      {"a[1 2]", 0, kPrevious, {"#;1"}, {}, " "},
      {"a[<x>==1]", 0, kPrevious, {}, {}},
      {"a[1==<x>]", 0, kPrevious, {}, {}},
      {"a[<x>+1]", 0, kPrevious, {"&;00"}, {"x"}},
      // Echoed characters and the newline rule.
      {"a[MAX (1 , 2)]", 1, "a", {"#;1;#;2;a"}, {}, "   "},
      {"a[x;y]", 0, kPrevious, {"%;00"}, {"x"}, ";"},
      {"a[x\t]", 1, "a", {"%;00"}, {"x"}, "\t"},
      {"x\n", 1, "x", {}, {}, "Return Sign recognized\n"},
      {"a[1\n+\r2]", 1, "a", {"#;1;#;2;+"}, {}, "Return Sign recognized\n\r"},
      {"a[1=2!3]", 0, kPrevious, {"#;1"}, {}, "="},
      {"\xe4\x01", 0, kPrevious, {}, {}, "\xe4\x01"},
      // Numbers must fit 32 bits.
      {"a[2147483647]", 1, "a", {"#;2147483647"}, {}},
      {"a[1,2147483648]", 0, kPrevious, {"#;1"}, {}},
      {"a[x+99999999999]", 0, kPrevious, {}, {"x"}},
      // A parse that stopped early leaves nothing for the next one.
      {"c[n]", 1, "c", {"%;00"}, {"n"}, "", "a b[9]"},
      {"c[n]", 1, "c", {"%;00"}, {"n"}, "", "a[(1]+2]"},
      {"c", 1, "c", {}, {}, "", "<x>"},
      // parse_string clears the table; keep continues its numbering.
      {"x[m+1,n,k]", 1, "x", {"%;00;#;1;+", "%;01", "%;02"}, {"m", "n", "k"}, "", "s[n,m]", 2},
      {"x[m+1,n,k]", 1, "x", {"%;01;#;1;+", "%;00", "%;02"}, {"n", "m", "k"}, "", "s[n,m]",
       2, true},
      {"<k>", 1, kPrevious, {}, {"n", "m", "k"}, "", "s[n,m]", 2, true},
      // The 32-entry limits.
      {list_of("a", 32, num), 1, "a", items(32, num_code), {}},
      {list_of("a", 32, var), 1, "a", items(32, var_code), items(32, var)},
      {list_of("a", 33, num), 0, kPrevious, items(32, num_code), {},
       "Parse Error: Too many Parameters.\n"},
      {list_of("a", 33, [](int i) { return i < 32 ? num(i) : "z+1"; }), 0, kPrevious,
       items(32, num_code), {"z"}, "Parse Error: Too many Parameters.\n"},
      {list_of("a", 33, var), 0, kPrevious, items(32, var_code), items(32, var),
       "Parse Error: Too many Identifiers.\n"},
      {list_of("a", 1, [](int) {
         // The single argument chains 33 distinct identifiers, v0+...+v32, so the identifier table
         // overflows at v32 and no parameter is stored.
         std::string s = "v0";
         // Starting at 1 after the seeded v0 adds 32 more names, 33 in all.
         for (int i = 1; i < 33; i++) s += "+v" + std::to_string(i);
         return s;
       }),
       0, kPrevious, {}, items(32, var), "Parse Error: Too many Identifiers.\n"},
      {"<z>", 0, kPrevious, {}, items(32, var), "Parse Error: Too many Identifiers.\n",
       list_of("p", 32, var), 2, true},
      {"q[(<z>)]", 0, kPrevious, {}, items(32, var), "Parse Error: Too many Identifiers.\n",
       list_of("p", 32, var), 2, true},
      // The parser stack grows past its first 200 entries, up to 10000.
      {nested(300), 1, "a", {"#;1"}, {}},
      {nested(9000), 1, "a", {"#;1"}, {}},
      {nested(10000), 0, kPrevious, {}, {}},
  };
  // Instance names are checked against parse_base_name; the other name kinds use parse_base_name2.
  for (const NameCase &c : cases) check(c, PARSE_INSTANCE_NAME, &parse_base_name);
}

}  // namespace

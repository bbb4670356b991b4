// A document of several megabytes: parsed, counted, written back identically.
function main() {
    local record = "{\"id\":12345,\"name\":\"record \\u00e9\\\"q\\\"\",\"score\":0.125," +
                   "\"tags\":[\"a\",\"bb\",\"ccc\"],\"on\":true,\"none\":null}";
    local text = record;
    local count = 1;
    while (text.len() < 4000000) {
        text = text + "," + text;
        count *= 2;
    }
    text = "[" + text + "]";
    print("records " + count + ", over 4 MB: " + (text.len() > 4000000));
    local value = JSONParse(text);
    print("parsed " + value.len());
    local sum = 0;
    foreach (r in value) sum += r.tags.len();
    print("tags " + sum);
    print("last name " + value[value.len() - 1].name);
    local again = JSONStringify(value);
    print("written " + again.len() + " bytes");
    local back = JSONParse(again);
    local last = back[back.len() - 1];
    print("reads back " + back.len() + " records, the last " + last.id + " " + last.name + " " +
          last.score + " " + last.tags[2] + " " + last.on + " " + ("none" in last));
    // A long string and a long array of numbers.
    local long = "x";
    while (long.len() < 1 << 22) long += long;
    print("long string " + JSONParse(JSONStringify(long)).len());
    local numbers = [];
    for (local i = 0; i < 200000; ++i) numbers.push(i % 2 ? i : i * 0.5);
    local numText = JSONStringify(numbers);
    print("numbers " + JSONParse(numText).len() + " " + (JSONStringify(JSONParse(numText)) == numText));
}

#!/usr/bin/env python3
"""Corrects the Turtle that JUCE 7.0.5's LV2 helper writes into the bundle.

usage: Lv2Metadata.py BUNDLE_DIR VERSION LICENSE_URI PARAMETER_TABLE

JUCE's files describe the plug-in in ways hosts misread and the LV2 schemas
refuse, and leave out what generic host controls need. This rewrites them in
place:

- dsp.ttl, parameters: numbers are written as decimals (the LV2 controls are
  floats), the scale points of a choice sit at the values its range really
  uses (JUCE puts them at 0..1 whatever the range), and the port properties
  are dropped (lv2:portProperty belongs to ports, not to lv2:Parameters).
- dsp.ttl, parameters, from the plug-in's parameter table (PARAMETER_TABLE is
  the program that prints it: id, kind and label per line): every parameter
  with a label declares its unit (units:unit), switches take atom:Bool values
  and choices atom:Int (whole numbers), so hosts show toggles and stepped
  lists. A label without an LV2 unit fails the build.
- dsp.ttl, plug-in: it is an lv2:DelayPlugin and a doap:Project with a
  licence and the product version; the maintainer has no empty mailbox.
- dsp.ttl: the state property of JUCE's default preset is declared.
- dsp.ttl, for simple hosts (lv2apply): the plug-in's entry point
  (source/plugin/Lv2SimpleHosts.cpp) supplies its own URI map, block length
  and options when a host gives none, and stands in for unconnected atom
  ports, so those features are optional and the atom ports
  lv2:connectionOptional. The atom ports must keep the indices that entry
  point knows (4 and 5).
- ui.ttl: features and extension data are listed where the UI schema puts
  them (ui:noUserResize is a feature, opts:interface is extension data).

Every edit checks that JUCE's text is there as expected, so a JUCE update that
changes it fails the build instead of leaving the bundle half corrected. A
bundle corrected before is left as it is.
"""

import re
import subprocess
import sys
from pathlib import Path

MARK = "# Corrected after JUCE's LV2 helper by Lv2Metadata.py\n"


def fail(message):
    sys.exit(f"Lv2Metadata.py: {message}")


def replace_once(text, old, new, what):
    if text.count(old) != 1:
        fail(f"expected one {what} in JUCE's Turtle, found {text.count(old)}")
    return text.replace(old, new)


def decimal(value):
    """A Turtle decimal literal (never an integer or a double)."""
    text = f"{value:.9g}"
    if "e" in text:
        text = f"{value:.12f}".rstrip("0")
    return text if "." in text else text + ".0"


NUMBER = r"(-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?)"


def fix_parameter(block):
    def number_of(key):
        match = re.search(r"\tlv2:" + key + r" " + NUMBER, block)
        if not match:
            fail(f"parameter without lv2:{key}: {block.splitlines()[0]}")
        return float(match.group(1))

    low, high = number_of("minimum"), number_of("maximum")

    for key in ("default", "minimum", "maximum"):
        block = re.sub(r"(\tlv2:" + key + r" )" + NUMBER,
                       lambda m: m.group(1) + decimal(float(m.group(2))), block)

    block = re.sub(r"\tlv2:portProperty [^;]*;\n", "", block)

    points = re.findall(r"rdf:value " + NUMBER, block)
    if points:
        if len(points) < 2:
            fail(f"a single scale point: {block.splitlines()[0]}")
        steps = len(points) - 1
        values = iter(low + (high - low) * i / steps for i in range(len(points)))
        block = re.sub(r"(rdf:value )" + NUMBER,
                       lambda m: m.group(1) + decimal(next(values)), block)
    return block


# The parameter table's labels and the LV2 units they stand for.
UNITS = {"%": "units:pc", "ms": "units:ms", "s": "units:s", "Hz": "units:hz", "dB": "units:db"}


def read_parameter_table(program):
    """{id: (kind, label)} as the plug-in's parameter table gives them."""
    lines = subprocess.run([program], capture_output=True, text=True, check=True).stdout.splitlines()
    table = {}
    for line in lines:
        ident, kind, label = (line.split("\t") + ["", ""])[:3]
        table[ident] = (kind, label)
    return table


def describe_parameter(block, table):
    """Declares a parameter's unit and value type from the parameter table."""
    ident = block.split("\n", 1)[0][len("plug:"):]
    if ident not in table:
        fail(f"parameter {ident} is not in the parameter table")
    kind, label = table[ident]

    if label:
        if label not in UNITS:
            fail(f"parameter {ident}: no LV2 unit for the label {label!r} (add it to UNITS)")
        block = replace_once(block, "\trdfs:range atom:Float ;\n",
                             f"\trdfs:range atom:Float ;\n\tunits:unit {UNITS[label]} ;\n", "parameter range")
    if kind == "bool":
        block = replace_once(block, "\trdfs:range atom:Float ;", "\trdfs:range atom:Bool ;", "parameter range")
    elif kind == "choice":
        block = replace_once(block, "\trdfs:range atom:Float ;", "\trdfs:range atom:Int ;", "parameter range")
        block = re.sub(r"((?:\tlv2:(?:default|minimum|maximum)|rdf:value) )" + NUMBER,
                       lambda m: m.group(1) + str(round(float(m.group(2)))), block)
    elif kind != "float":
        fail(f"parameter {ident}: unknown kind {kind!r}")
    return block


def fix_dsp(text, version, licence, table):
    blocks = text.split("\n\n")
    described = 0
    for i, block in enumerate(blocks):
        if block.startswith("plug:") and "\ta lv2:Parameter ;" in block:
            blocks[i] = describe_parameter(fix_parameter(block), table)
            described += 1
    if described != len(table):
        fail(f"JUCE's Turtle has {described} parameters, the parameter table {len(table)}")
    text = "\n\n".join(blocks)

    text = replace_once(text, "\ta lv2:Plugin ;\n",
                        "\ta lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n"
                        f"\tdoap:license <{licence}> ;\n",
                        "plug-in class")
    text = replace_once(text, "\t\tfoaf:mbox <> ;\n", "", "empty mailbox")
    text = replace_once(text, f'\t\tdoap:revision "{version}" ;\n',
                        f'\t\tdoap:revision "{version}" ;\n', "release of this version")

    text = replace_once(text, "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ;\n",
                        "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ,\n\t\turid:map ,\n\t\topts:options ,\n"
                        "\t\tbufs:boundedBlockLength ;\n", "optional feature list")
    text = replace_once(text, "\tlv2:requiredFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n",
                        "", "required feature list")
    for symbol, index in (("in", 4), ("out", 5)):
        head = f'\t\tlv2:index {index} ;\n\t\tlv2:symbol "{symbol}" ;\n'
        text = replace_once(text, head, head + "\t\tlv2:portProperty lv2:connectionOptional ;\n",
                            f"atom port {symbol} at index {index}")

    # JUCE's default preset stores the program number under this property.
    return text + ("\n\nplug:Program\n"
                   "\ta rdf:Property , owl:DatatypeProperty ;\n"
                   "\trdfs:label \"program\" ;\n"
                   "\trdfs:comment \"The host program that a preset selects.\" .\n")


def fix_ui(text):
    text = replace_once(text, "\t\tui:noUserResize ,\n\t\tui:resize ;\n",
                        "\t\tui:resize ;\n", "extension data list")
    return replace_once(text, "\t\topts:interface ,\n\t\topts:options ;\n",
                        "\t\topts:options ;\n", "optional feature list")


def main():
    if len(sys.argv) != 5:
        fail("usage: Lv2Metadata.py BUNDLE_DIR VERSION LICENSE_URI PARAMETER_TABLE")
    bundle, version, licence = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    table = read_parameter_table(sys.argv[4])

    dsp, ui = bundle / "dsp.ttl", bundle / "ui.ttl"
    dsp_text = dsp.read_text(encoding="utf-8")
    if dsp_text.startswith(MARK):
        return
    # owl: is needed for the preset property's declaration.
    dsp_text = replace_once(dsp_text, "@prefix opts:", "@prefix owl:   <http://www.w3.org/2002/07/owl#> .\n@prefix opts:",
                            "options prefix")
    dsp.write_text(MARK + fix_dsp(dsp_text, version, licence, table), encoding="utf-8")
    if ui.exists():
        ui.write_text(fix_ui(ui.read_text(encoding="utf-8")), encoding="utf-8")


if __name__ == "__main__":
    main()
